#include "vm/natives/file_natives.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/guarded_file.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/accessible_file.h"
#include "res/base64.h"
#include "res/binary_buffer_stream.h"
#include "res/buffered_stream.h"
#include "res/memory_card.h"
#include "res/memory_card_format.h"
#include "res/page_folder.h"
#include "res/res_error.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/sandbox.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

// Every stream and buffer handed to scripts is one of these; the handle
// table knows them as files, and each native checks the exact kind.
struct TDataObject {
  static constexpr HostKind kHostKind = HostKind::kFile;
  virtual ~TDataObject() = default;
};

template <class T>
struct THeld : TDataObject {
  explicit THeld(std::unique_ptr<T> v) : value(std::move(v)) {}
  std::unique_ptr<T> value;
};

template <class T>
Handle Hold(std::unique_ptr<T> value) {
  return VmHandles().AddOwned<TDataObject>(std::make_unique<THeld<T>>(std::move(value)));
}

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }

// The object behind argument i: a live handle of this very kind, else a
// run-time error (a FileWriter's handle is no FileReader).
template <class T>
T& Held(Value* result, std::int32_t i) {
  auto* held = dynamic_cast<THeld<T>*>(HandleArgument<TDataObject>(Arg(result, i)));
  if (!held) throw ERuntimeError(MessageText(Msg::kInvalidHandle, {HostTypeName(HostKind::kFile)}));
  return *held->value;
}

void Free(Value* result, std::int32_t i) {
  HandleArgument<TDataObject>(Arg(result, i));  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(Arg(result, i).payload);
}

// Failures of the host's files and of damaged data stop the script with
// their message.
template <class F>
void Raising(F&& body) {
  try {
    body();
  } catch (const EFileError& e) {
    throw ERuntimeError(e.what());
  } catch (const EResError& e) {
    throw ERuntimeError(e.what());
  }
}

void SetText(Value* result, std::string_view text) { SetObject(result, MakeString(text)); }

// --- FileReader, FileWriter: files of the page's "files" folder ----------

void FileReaderOpen(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, 0);
  const auto path = GameDataFile(ToText(Arg(result, 1)));
  if (!path || KindOfFile(*path) != FileKind::kRegular) return;
  try {
    SetNative(result, Hold(std::make_unique<TBufferedInputStream>(*path)));
  } catch (const EFileError&) {
  }
}

void InputClose(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  Held<TBufferedInputStream>(result, 1);
  Free(result, 1);
}

void InputRead(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  auto& in = Held<TBufferedInputStream>(result, 1);
  Raising([&] {
    if (auto b = in.ReadByte()) {
      SetInt(result, *b);
    } else {
      SetNull(result);
    }
  });
}

void InputReadLine(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  auto& in = Held<TBufferedInputStream>(result, 1);
  Raising([&] {
    if (auto line = in.ReadLine()) {
      SetText(result, *line);
    } else {
      SetNull(result);
    }
  });
}

// A little-endian integer, or null when fewer than four bytes remain.
void InputReadInt(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  auto& in = Held<TBufferedInputStream>(result, 1);
  Raising([&] {
    unsigned char b[4];
    if (in.Read(b, 4) < 4) {
      SetNull(result);
      return;
    }
    SetInt(result, static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
  });
}

void FileWriterOpen(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, 0);
  const auto path = GameDataFile(ToText(Arg(result, 1)));
  if (!path) return;
  try {
    MakeFolder(DataFilesFolder());
    SetNative(result, Hold(std::make_unique<TBufferedOutputStream>(*path)));
  } catch (const EFileError&) {
  }
}

// Writes out and makes the new content the file; the handle goes even when
// that fails, and the failure stops the script.
void OutputClose(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  auto& out = Held<TBufferedOutputStream>(result, 1);
  std::exception_ptr failure;
  try {
    out.Close();
  } catch (const EFileError& e) {
    failure = std::make_exception_ptr(ERuntimeError(e.what()));
  }
  Free(result, 1);
  if (failure) std::rethrow_exception(failure);
}

void OutputWriteByte(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  auto& out = Held<TBufferedOutputStream>(result, 1);
  Raising([&] { out.WriteByte(static_cast<std::uint8_t>(ToInt(Arg(result, 2)) & 0xFF)); });
}

void OutputWriteText(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  auto& out = Held<TBufferedOutputStream>(result, 1);
  Raising([&] { out.Write(ToText(Arg(result, 2))); });
}

// --- ResourceReader, ResourceWriter: accessible files ---------------------

// The path of the accessible file: the script object in the global names it
// through its getURL method (a relative one starts at the page's folder);
// empty when there is none or the game may not use it.
std::string AccessibleFilePath(std::string_view global) {
  const Value* url = EvaluateExpression(std::string(global) + ".getURL()");
  const std::string text = url ? ToText(*url) : std::string();
  if (text.empty()) return text;
  if (std::optional<std::string> path = GameFile(text)) return *path;
  WriteLog(MessageText(Msg::kOutsideGameFolder, {text}));
  return {};
}

// A file that cannot be opened at all gives 0, as a refused one does; the
// host's reason goes to the log.
template <class Open>
void OpenAccessible(Value* result, std::string_view global, Open open) {
  SetInt(result, 0);
  const std::string path = AccessibleFilePath(global);
  if (path.empty()) return;
  try {
    if (auto stream = open(path)) SetNative(result, Hold(std::move(stream)));
  } catch (const EFileError& e) {
    WriteLog(e.what());
  }
}

void ResourceReaderOpen(Value* result, std::int32_t, std::int32_t) {
  OpenAccessible(result, "$_tmp_rrdr", OpenAccessibleFileForReading);
}

void ResourceWriterOpen(Value* result, std::int32_t, std::int32_t) {
  OpenAccessible(result, "$_tmp_rwrt", OpenAccessibleFileForWriting);
}

void ResourceWriteByte(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  auto& out = Held<TBufferedOutputStream>(result, 1);
  const std::int32_t v = ToInt(Arg(result, 2));
  Raising([&] { out.WriteByte(static_cast<std::uint8_t>(v & 0xFF)); });
  SetInt(result, v);
}

void ResourceWriteInt(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  auto& out = Held<TBufferedOutputStream>(result, 1);
  const std::int32_t v = ToInt(Arg(result, 2));
  std::string bytes;
  AppendInt32(bytes, v);
  Raising([&] { out.Write(bytes); });
  SetInt(result, v);
}

// --- MemoryCard ------------------------------------------------------------

// The card a MemoryCard stands for: a resource (its source file, which must
// exist), or a file name in the page's "files" folder (missing: an empty
// card, made on the first set).
struct CardFile {
  std::string path;
  bool made_on_demand;
};

CardFile CardOf(const Value& v) {
  if (v.tag == Tag::kNative) {
    const TResource* res = HandleArgument<TResource>(v);
    const auto path = GameFile(res->SourcePath());
    if (!path) throw ERuntimeError(MessageText(Msg::kOutsideGameFolder, {res->SourcePath()}));
    return {*path, false};
  }
  const std::string name = ToText(v);
  const auto path = GameDataFile(name);
  if (!path) throw ERuntimeError(MessageText(Msg::kMemoryCardBadName, {name}));
  return {*path, true};
}

void CardLoad(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const CardFile card = CardOf(Arg(result, 1));
  WriteLog(card.path);
  Raising([&] { SetNative(result, Hold(std::make_unique<std::string>(ReadMemoryCardFile(card.path)))); });
}

void CardUnload(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  Held<std::string>(result, 1);
  Free(result, 1);
}

void CardGet(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  const CardFile card = CardOf(Arg(result, 1));
  const std::string key = ToText(Arg(result, 2));
  Raising([&] { SetText(result, ReadMemoryCard(card.path, key, card.made_on_demand)); });
}

void CardSet(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 3) return;
  const CardFile card = CardOf(Arg(result, 1));
  const std::string key = ToText(Arg(result, 2));
  const std::string data = ToText(Arg(result, 3));
  Raising([&] {
    if (card.made_on_demand) MakeFolder(DataFilesFolder());
    WriteMemoryCard(card.path, key, data, card.made_on_demand);
  });
}

// --- BinWriter, BinReader ----------------------------------------------------

void BinWriterInit(Value* result, std::int32_t, std::int32_t) {
  SetNative(result, Hold(std::make_unique<TBinaryOutputStream>()));
}

void BinWriterWriteInt(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  Held<TBinaryOutputStream>(result, 1).WriteInt(ToInt(Arg(result, 2)));
}

void BinWriterToB64(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetText(result, EncodeBase64(Held<TBinaryOutputStream>(result, 1).bytes()));
}

void BinWriterFree(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  Held<TBinaryOutputStream>(result, 1);
  Free(result, 1);
}

void BinReaderInit(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetNative(result, Hold(std::make_unique<TBinaryInputStream>(DecodeBase64(ToText(Arg(result, 1))))));
}

void BinReaderReadInt(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, Held<TBinaryInputStream>(result, 1).ReadInt());
}

void BinReaderFree(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  Held<TBinaryInputStream>(result, 1);
  Free(result, 1);
}

constexpr NativeBinding kNatives[] = {
    {"classes.io.BinWriter", "_n_init", BinWriterInit},
    {"classes.io.BinWriter", "_n_writeInt", BinWriterWriteInt},
    {"classes.io.BinWriter", "_n_toB64", BinWriterToB64},
    {"classes.io.BinWriter", "_n_free", BinWriterFree},
    {"classes.io.BinReader", "_n_init", BinReaderInit},
    {"classes.io.BinReader", "_n_readInt", BinReaderReadInt},
    {"classes.io.BinReader", "_n_free", BinReaderFree},
    {"classes.customres.ResourceReader", "_n_close", InputClose},
    {"classes.customres.ResourceReader", "_n_init", ResourceReaderOpen},
    {"classes.customres.ResourceReader", "_n_read", InputRead},
    {"classes.customres.ResourceReader", "_n_readInt", InputReadInt},
    {"classes.customres.ResourceWriter", "_n_close", OutputClose},
    {"classes.customres.ResourceWriter", "_n_init", ResourceWriterOpen},
    {"classes.customres.ResourceWriter", "_n_write", ResourceWriteByte},
    {"classes.customres.ResourceWriter", "_n_writeInt", ResourceWriteInt},
    {"classes.customres.MemoryCard", "_n_load", CardLoad},
    {"classes.customres.MemoryCard", "_n_unload", CardUnload},
    {"classes.customres.MemoryCard", "_n_get", CardGet},
    {"classes.customres.MemoryCard", "_n_set", CardSet},
    {"classes.io.FileReader", "_n_FileReader", FileReaderOpen},
    {"classes.io.FileReader", "_n_close", InputClose},
    {"classes.io.FileReader", "_n_read", InputRead},
    {"classes.io.FileReader", "_n_readLn", InputReadLine},
    {"classes.io.FileWriter", "_n_FileWriter", FileWriterOpen},
    {"classes.io.FileWriter", "_n_close", OutputClose},
    {"classes.io.FileWriter", "_n_write", OutputWriteByte},
    {"classes.io.FileWriter", "_n_writeLn", OutputWriteText},
};

}  // namespace

std::span<const NativeBinding> FileNatives() { return kNatives; }

}  // namespace zarvo
