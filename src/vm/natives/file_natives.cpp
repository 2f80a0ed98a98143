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

// The object behind argument i: a live handle of this very kind, else a
// run-time error (a FileWriter's handle is no FileReader).
template <class T>
T& Held(const NativeCall& call, std::int32_t i) {
  auto* held = dynamic_cast<THeld<T>*>(HandleArgument<TDataObject>(call.Arg(i)));
  if (!held) throw ERuntimeError(MessageText(Msg::kInvalidHandle, {HostTypeName(HostKind::kFile)}));
  return *held->value;
}

void Free(const NativeCall& call, std::int32_t i) {
  HandleArgument<TDataObject>(call.Arg(i));  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(call.Arg(i).payload);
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

void SetText(const NativeCall& call, std::string_view text) { SetObject(call.result, MakeString(text)); }

// --- FileReader, FileWriter: files of the page's "files" folder ----------

void FileReaderOpen(NativeCall& call) {
  SetInt(call.result, 0);
  const auto path = GameDataFile(ToText(call.Arg(1)));
  if (!path || KindOfFile(*path) != FileKind::kRegular) return;
  try {
    SetNative(call.result, Hold(std::make_unique<TBufferedInputStream>(*path)));
  } catch (const EFileError&) {
  }
}

void InputClose(NativeCall& call) {
  Held<TBufferedInputStream>(call, 1);
  Free(call, 1);
}

void InputRead(NativeCall& call) {
  auto& in = Held<TBufferedInputStream>(call, 1);
  Raising([&] {
    if (auto b = in.ReadByte()) {
      SetInt(call.result, *b);
    } else {
      SetNull(call.result);
    }
  });
}

void InputReadLine(NativeCall& call) {
  auto& in = Held<TBufferedInputStream>(call, 1);
  Raising([&] {
    if (auto line = in.ReadLine()) {
      SetText(call, *line);
    } else {
      SetNull(call.result);
    }
  });
}

// A little-endian integer, or null when fewer than four bytes remain.
void InputReadInt(NativeCall& call) {
  auto& in = Held<TBufferedInputStream>(call, 1);
  Raising([&] {
    unsigned char b[4];
    if (in.Read(b, 4) < 4) {
      SetNull(call.result);
      return;
    }
    SetInt(call.result,
           static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
  });
}

void FileWriterOpen(NativeCall& call) {
  SetInt(call.result, 0);
  const auto path = GameDataFile(ToText(call.Arg(1)));
  if (!path) return;
  try {
    MakeFolder(DataFilesFolder());
    SetNative(call.result, Hold(std::make_unique<TBufferedOutputStream>(*path)));
  } catch (const EFileError&) {
  }
}

// Writes out and makes the new content the file; the handle goes even when
// that fails, and the failure stops the script.
void OutputClose(NativeCall& call) {
  auto& out = Held<TBufferedOutputStream>(call, 1);
  std::exception_ptr failure;
  try {
    out.Close();
  } catch (const EFileError& e) {
    failure = std::make_exception_ptr(ERuntimeError(e.what()));
  }
  Free(call, 1);
  if (failure) std::rethrow_exception(failure);
}

void OutputWriteByte(NativeCall& call) {
  auto& out = Held<TBufferedOutputStream>(call, 1);
  Raising([&] { out.WriteByte(static_cast<std::uint8_t>(ToInt(call.Arg(2)) & 0xFF)); });
}

void OutputWriteText(NativeCall& call) {
  auto& out = Held<TBufferedOutputStream>(call, 1);
  Raising([&] { out.Write(ToText(call.Arg(2))); });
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
void OpenAccessible(const NativeCall& call, std::string_view global, Open open) {
  SetInt(call.result, 0);
  const std::string path = AccessibleFilePath(global);
  if (path.empty()) return;
  try {
    if (auto stream = open(path)) SetNative(call.result, Hold(std::move(stream)));
  } catch (const EFileError& e) {
    WriteLog(e.what());
  }
}

void ResourceReaderOpen(NativeCall& call) {
  OpenAccessible(call, "$_tmp_rrdr", OpenAccessibleFileForReading);
}

void ResourceWriterOpen(NativeCall& call) {
  OpenAccessible(call, "$_tmp_rwrt", OpenAccessibleFileForWriting);
}

void ResourceWriteByte(NativeCall& call) {
  auto& out = Held<TBufferedOutputStream>(call, 1);
  const std::int32_t v = ToInt(call.Arg(2));
  Raising([&] { out.WriteByte(static_cast<std::uint8_t>(v & 0xFF)); });
  SetInt(call.result, v);
}

void ResourceWriteInt(NativeCall& call) {
  auto& out = Held<TBufferedOutputStream>(call, 1);
  const std::int32_t v = ToInt(call.Arg(2));
  std::string bytes;
  AppendInt32(bytes, v);
  Raising([&] { out.Write(bytes); });
  SetInt(call.result, v);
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

void CardLoad(NativeCall& call) {
  const CardFile card = CardOf(call.Arg(1));
  WriteLog(card.path);
  Raising([&] { SetNative(call.result, Hold(std::make_unique<std::string>(ReadMemoryCardFile(card.path)))); });
}

void CardUnload(NativeCall& call) {
  Held<std::string>(call, 1);
  Free(call, 1);
}

void CardGet(NativeCall& call) {
  const CardFile card = CardOf(call.Arg(1));
  const std::string key = ToText(call.Arg(2));
  Raising([&] { SetText(call, ReadMemoryCard(card.path, key, card.made_on_demand)); });
}

void CardSet(NativeCall& call) {
  const CardFile card = CardOf(call.Arg(1));
  const std::string key = ToText(call.Arg(2));
  const std::string data = ToText(call.Arg(3));
  Raising([&] {
    if (card.made_on_demand) MakeFolder(DataFilesFolder());
    WriteMemoryCard(card.path, key, data, card.made_on_demand);
  });
}

// --- BinWriter, BinReader ----------------------------------------------------

void BinWriterInit(NativeCall& call) {
  SetNative(call.result, Hold(std::make_unique<TBinaryOutputStream>()));
}

void BinWriterWriteInt(NativeCall& call) {
  Held<TBinaryOutputStream>(call, 1).WriteInt(ToInt(call.Arg(2)));
}

void BinWriterToB64(NativeCall& call) {
  SetText(call, EncodeBase64(Held<TBinaryOutputStream>(call, 1).bytes()));
}

void BinWriterFree(NativeCall& call) {
  Held<TBinaryOutputStream>(call, 1);
  Free(call, 1);
}

void BinReaderInit(NativeCall& call) {
  SetNative(call.result, Hold(std::make_unique<TBinaryInputStream>(DecodeBase64(ToText(call.Arg(1))))));
}

void BinReaderReadInt(NativeCall& call) {
  SetInt(call.result, Held<TBinaryInputStream>(call, 1).ReadInt());
}

void BinReaderFree(NativeCall& call) {
  Held<TBinaryInputStream>(call, 1);
  Free(call, 1);
}

constexpr NativeBinding kNatives[] = {
    {"classes.io.BinWriter", "_n_init", BinWriterInit},
    {"classes.io.BinWriter", "_n_writeInt", BinWriterWriteInt, 2},
    {"classes.io.BinWriter", "_n_toB64", BinWriterToB64, 1},
    {"classes.io.BinWriter", "_n_free", BinWriterFree, 1},
    {"classes.io.BinReader", "_n_init", BinReaderInit, 1},
    {"classes.io.BinReader", "_n_readInt", BinReaderReadInt, 1},
    {"classes.io.BinReader", "_n_free", BinReaderFree, 1},
    {"classes.customres.ResourceReader", "_n_close", InputClose, 1},
    {"classes.customres.ResourceReader", "_n_init", ResourceReaderOpen},
    {"classes.customres.ResourceReader", "_n_read", InputRead, 1},
    {"classes.customres.ResourceReader", "_n_readInt", InputReadInt, 1},
    {"classes.customres.ResourceWriter", "_n_close", OutputClose, 1},
    {"classes.customres.ResourceWriter", "_n_init", ResourceWriterOpen},
    {"classes.customres.ResourceWriter", "_n_write", ResourceWriteByte, 2},
    {"classes.customres.ResourceWriter", "_n_writeInt", ResourceWriteInt, 2},
    {"classes.customres.MemoryCard", "_n_load", CardLoad, 1},
    {"classes.customres.MemoryCard", "_n_unload", CardUnload, 1},
    {"classes.customres.MemoryCard", "_n_get", CardGet, 2},
    {"classes.customres.MemoryCard", "_n_set", CardSet, 3},
    {"classes.io.FileReader", "_n_FileReader", FileReaderOpen, 1},
    {"classes.io.FileReader", "_n_close", InputClose, 1},
    {"classes.io.FileReader", "_n_read", InputRead, 1},
    {"classes.io.FileReader", "_n_readLn", InputReadLine, 1},
    {"classes.io.FileWriter", "_n_FileWriter", FileWriterOpen, 1},
    {"classes.io.FileWriter", "_n_close", OutputClose, 1},
    {"classes.io.FileWriter", "_n_write", OutputWriteByte, 2},
    {"classes.io.FileWriter", "_n_writeLn", OutputWriteText, 2},
};

}  // namespace

std::span<const NativeBinding> FileNatives() { return kNatives; }

}  // namespace zarvo
