/*
 * Saves a compiled class as cache bytes and rebuilds a class from them. SaveCompiled writes the
 * body (format number, source age, superclass path, added member names, the class's own methods,
 * its code block) and then a trailer of source path, path length, source hash, compiler hash and a
 * checksum over everything before it. ReadTrailer takes that trailer apart from the end, so
 * LoadCompiled can refuse damaged or stale bytes before it reads the body in the order
 * SaveCompiled wrote it. LoadCompiledFile and SaveCompiledFile add the file at CachePath, logging,
 * and resetting the class on failure.
 */
#include "vm/code/class_cache.h"

#include <cstdio>
#include <memory>

#include "platform/message_catalogue.h"
#include "vm/code/compiler_identity.h"
#include "vm/code/relink.h"
#include "bytecode/compiled_info_file.h"
#include "res/resource_naming.h"
#include "platform/binary_stream.h"
#include "platform/cache_folder.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/tree_stamp.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

// The smallest text a file can hold: its length word and the NUL.
constexpr std::size_t kMinText = 5;

// The host's modification stamp of the source, as the file stores it.
std::int32_t SourceAge(const TRTTI& cls) {
  // A missing file gives 0; otherwise the stamp keeps its low 32 bits, the width of the field
  // SaveCompiled writes and LoadCompiled compares.
  auto t = FileModificationTime(cls.SourcePath());
  return t ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*t)) : 0;
}

// Throws rather than returns, so damage found anywhere in loading unwinds to LoadCompiledFile,
// which logs it and resets the class.
[[noreturn]] void Broken(const TRTTI& cls) {
  throw ERuntimeError(MessageText(Msg::kClassFileDamaged, {cls.Name()}));
}

}  // namespace

std::uint64_t CacheHash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

namespace {

constexpr std::size_t kHashBytes = 8;

// Low byte first, the order HashAt reads back.
void AppendHash(std::string& bytes, std::uint64_t h) {
  for (std::size_t i = 0; i < kHashBytes; ++i) bytes += static_cast<char>(h >> (8 * i));
}

std::uint64_t HashAt(std::string_view bytes, std::size_t at) {
  std::uint64_t h = 0;
  // The caller must make sure that eight bytes exist from `at`.
  for (std::size_t i = 0; i < kHashBytes; ++i) h |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return h;
}

// What the trailer of a cache file says.
struct Trailer {
  std::string_view body;  // the class's content before it
  std::string sourcePath;
  std::uint64_t sourceHash = 0;
  std::uint64_t compiler = 0;
};

// The trailer is read from the end: the checksum, the compiler's identity,
// the source's hash, the path's length word (its bytes and the NUL) and the
// path with its NUL.
Trailer ReadTrailer(const TRTTI& cls, std::string_view data) {
  // Three hashes and the length word are the least a trailer holds; shorter data would make the
  // offsets below wrap around.
  if (data.size() < 3 * kHashBytes + 4) Broken(cls);
  const std::size_t sum_at = data.size() - kHashBytes;
  // The checksum covers every byte before it, the rest of the trailer included, so no field is
  // trusted before it holds.
  if (HashAt(data, sum_at) != CacheHash(data.substr(0, sum_at))) Broken(cls);
  Trailer t;
  t.compiler = HashAt(data, sum_at - kHashBytes);
  t.sourceHash = HashAt(data, sum_at - 2 * kHashBytes);
  // Reading backwards, in a 100-byte file: checksum at 92, compiler hash at 84, source hash at 76,
  // length word at 72, path and NUL ending at 72.
  const std::size_t length_at = sum_at - 2 * kHashBytes - 4;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) length |= std::uint32_t{static_cast<unsigned char>(data[length_at + i])} << (8 * i);
  // The length counts the path and its NUL, so 0 cannot occur, and more than length_at would start
  // the path before the first byte.
  if (length == 0 || length > length_at) Broken(cls);
  std::string_view path = data.substr(length_at - length, length);
  if (path.back() != '\0') Broken(cls);
  t.sourcePath.assign(path.substr(0, path.size() - 1));
  t.body = data.substr(0, length_at - length);
  return t;
}

}  // namespace

// For example, the source path "a/B-c.x" gives "classaBcx", then "_" and the path's hash as 16 hex
// digits.
std::string CachePath(const TRTTI& cls) {
  std::string file = "class";
  for (char c : cls.SourcePath()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') file += c;
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "_%016llx", static_cast<unsigned long long>(CacheHash(cls.SourcePath())));
  const std::string folder = CacheFolder(HostPath(SystemDirectory()));
  if (folder.empty()) return "";
  return SystemPathFromHost(folder) + "\\" + file + hash;
}

std::uint64_t CompilerIdentityHash() { return CacheHash(CompilerIdentity()); }

void SealCacheFile(std::string& bytes) {
  // The last eight bytes are taken as the old checksum and replaced by the hash of everything
  // before them; shorter data is left alone.
  if (bytes.size() < kHashBytes) return;
  bytes.resize(bytes.size() - kHashBytes);
  AppendHash(bytes, CacheHash(bytes));
}

void SaveCompiled(const TRTTI& cls, ByteWriter& out) {
  out.WriteInt32(kClassFileFormat);
  out.WriteInt32(SourceAge(cls));
  const TRTTI* super = cls.superClass;
  out.WriteText(super ? DottedPathOf(*super) : "");
  // The members the class adds: those its superclass does not have.
  std::vector<std::int32_t> added;
  for (std::int32_t i = 0; i < cls.memberNames.Count(); ++i) {
    std::int32_t id = cls.memberNames.IdAt(i);
    // Members that the superclass already has are left out; LoadCompiled gets them back through
    // InheritMembers.
    if (!super || super->memberNames.FindFromEnd(id) < 0) added.push_back(id);
  }
  out.WriteInt32(static_cast<std::int32_t>(added.size()));
  for (std::int32_t id : added) out.WriteText(Names().NameOf(id));
  std::vector<const TFunction*> own;
  for (const TFunction* fn : cls.methods) {
    // Inherited methods are left out; LoadCompiled gets them back through InheritMethods.
    if (fn->ownerClass == &cls) own.push_back(fn);
  }
  out.WriteInt32(static_cast<std::int32_t>(own.size()));
  for (const TFunction* fn : own) fn->Save(out);
  SaveCompiledInfo(CodeOrHalt(cls.code), out);
  // The trailer: which source this is, and the checksum of it all.
  const std::string& path = cls.SourcePath();
  out.WriteBytes(path.data(), path.size());
  // The NUL is written and counted in the length word because ReadTrailer requires the path to end
  // with it.
  out.WriteBytes("", 1);
  out.WriteInt32(static_cast<std::int32_t>(path.size() + 1));
  std::string hash;
  AppendHash(hash, CacheHash(cls.sourceText));
  AppendHash(hash, CompilerIdentityHash());
  out.WriteBytes(hash.data(), hash.size());
  hash.clear();
  // At this point out.bytes() is the body plus the rest of the trailer, which is exactly what
  // ReadTrailer checks.
  AppendHash(hash, CacheHash(out.bytes()));
  out.WriteBytes(hash.data(), hash.size());
}

void SaveCompiledFile(const TRTTI& cls) {
  ByteWriter out;
  SaveCompiled(cls, out);
  std::string problem;
  try {
    const std::string path = CachePath(cls);
    if (path.empty()) {
      problem = "no folder for the class cache could be made";
    } else {
      WriteRegenerableFile(path, out.bytes());
    }
  } catch (const EFileError& e) {
    problem = e.what();
  }
  // The shared flag limits this to one log line, however many classes fail.
  if (!problem.empty() && !CacheWriteFailureLogged()) {
    CacheWriteFailureLogged() = true;
    WriteLog("Class cache not written (" + problem + "): classes are compiled in memory on every run");
  }
}

bool LoadCompiled(TRTTI& cls, std::string_view data) {
  // The trailer first: a damaged file is refused before anything is read
  // from it, and another source's (or an older text's) file is stale.
  const Trailer trailer = ReadTrailer(cls, data);
  // Stale files answer false here, and only damage throws, so only damage gets logged.
  if (trailer.compiler != CompilerIdentityHash()) return false;
  if (trailer.sourcePath != cls.SourcePath() || trailer.sourceHash != CacheHash(cls.sourceText)) return false;
  ByteReader in(trailer.body);
  std::int32_t format = in.ReadInt32();
  if (format < kOldestClassFileFormat || format > kNewestClassFileFormat) return false;
  if (in.ReadInt32() != SourceAge(cls)) return false;

  std::string super_name = in.ReadText();
  if (!super_name.empty()) {
    TResource* root = RootResource();
    TResource* found = root ? root->Lookup(super_name) : nullptr;
    auto* super = dynamic_cast<TRTTI*>(found);
    if (!super) throw ERuntimeError(MessageText(Msg::kNoSuperclass, {super_name}));
    // A superclass that is not compiled makes the file unusable for now; LoadCompiledFile resets
    // the class so that it is compiled from source.
    if (!super->compiled) return false;
    cls.superClass = super;
    // Inheriting first puts the inherited names ahead of the added ones, and the FindFromEnd check
    // below skips any name that is already there.
    InheritMethods(&cls);
    InheritMembers(&cls);
  }

  // The argument is the least space one entry takes: one text here, and two for a method's kind
  // and name below.
  for (std::int32_t n = in.ReadCount(kMinText); n > 0; --n) {
    std::int32_t id = Names().NameId(in.ReadText());
    if (cls.memberNames.FindFromEnd(id) < 0) cls.memberNames.AddId(id);
  }

  for (std::int32_t n = in.ReadCount(2 * kMinText); n > 0; --n) {
    FunctionKind kind;
    if (!FunctionKindFromText(in.ReadText(), kind)) Broken(cls);
    TFunction* fn = NewFunction(kind, &cls, Names().NameId(in.ReadText()));
    // The function belongs to nothing yet, so it is deleted here before the error goes on.
    try {
      fn->Load(in, &cls);
    } catch (...) {
      delete fn;
      throw;
    }
    // Natives are appended as the compiler appends them, so a class loaded
    // from its cache has the very method table compiling it gives.
    if (kind == FunctionKind::kNative) {
      AddMethod(&cls, fn);
    } else {
      DefineMethod(&cls, fn);
    }
  }

  cls.code = LoadCompiledInfo(in);
  // Bytes left after the code block mean damage.
  if (!in.at_end()) Broken(cls);

  // Relinking waits until every method and the class's code block exist, and covers only the code
  // that this class owns.
  TreeLinkResolver resolver;
  for (TFunction* fn : cls.methods) {
    if (fn->ownerClass == &cls && IsNormalFunction(fn)) {
      if (auto& code = static_cast<TNormalFunction*>(fn)->code) Relink(*code, &cls, resolver);
    }
  }
  Relink(*cls.code, &cls, resolver);
  // The class is marked compiled only after every step has succeeded.
  cls.compiled = true;
  TreeChanged();
  return true;
}

bool LoadCompiledFile(TRTTI& cls) {
  std::string path = CachePath(cls);
  if (path.empty() || !FileExists(path)) return false;
  try {
    // Both a false answer and a caught exception fall through to Reset.
    if (LoadCompiled(cls, ReadWholeFile(path))) return true;
  } catch (const std::exception&) {
    WriteLog("not a valid Class File");
  }
  cls.Reset();
  return false;
}

}  // namespace zarvo
