#include "vm/code/class_cache.h"

#include <memory>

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
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

// The smallest text a file can hold: its length word and the NUL.
constexpr std::size_t kMinText = 5;

// The host's modification stamp of the source, as the file stores it.
std::int32_t SourceAge(const TRTTI& cls) {
  auto t = FileModificationTime(cls.SourcePath());
  return t ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*t)) : 0;
}

[[noreturn]] void Broken(const TRTTI& cls) {
  throw ERuntimeError(Utf8ToCp932("クラスファイル") + cls.Name() + Utf8ToCp932("は壊れています。"));
}

}  // namespace

std::string CachePath(const TRTTI& cls) {
  std::string file = "class";
  for (char c : cls.SourcePath()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') file += c;
  }
  return SystemPathFromHost(CacheFolder(HostPath(SystemDirectory()))) + "\\" + file;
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
    if (!super || super->memberNames.FindFromEnd(id) < 0) added.push_back(id);
  }
  out.WriteInt32(static_cast<std::int32_t>(added.size()));
  for (std::int32_t id : added) out.WriteText(Names().NameOf(id));
  std::vector<const TFunction*> own;
  for (const TFunction* fn : cls.methods) {
    if (fn->ownerClass == &cls) own.push_back(fn);
  }
  out.WriteInt32(static_cast<std::int32_t>(own.size()));
  for (const TFunction* fn : own) fn->Save(out);
  SaveCompiledInfo(CodeOrHalt(cls.code), out);
}

void SaveCompiledFile(const TRTTI& cls) {
  ByteWriter out;
  SaveCompiled(cls, out);
  try {
    WriteWholeFile(CachePath(cls), out.bytes());
  } catch (const EFileError& e) {
    WriteLog(e.what());
  }
}

bool LoadCompiled(TRTTI& cls, std::string_view data) {
  ByteReader in(data);
  std::int32_t format = in.ReadInt32();
  if (format < kOldestClassFileFormat || format > kNewestClassFileFormat) return false;
  if (in.ReadInt32() != SourceAge(cls)) return false;

  std::string super_name = in.ReadText();
  if (!super_name.empty()) {
    TResource* root = RootResource();
    TResource* found = root ? root->Lookup(super_name) : nullptr;
    auto* super = dynamic_cast<TRTTI*>(found);
    if (!super) throw ERuntimeError(Utf8ToCp932("親クラス") + super_name + Utf8ToCp932("はありません。"));
    if (!super->compiled) return false;
    cls.superClass = super;
    InheritMethods(&cls);
    InheritMembers(&cls);
  }

  for (std::int32_t n = in.ReadCount(kMinText); n > 0; --n) {
    std::int32_t id = Names().NameId(in.ReadText());
    if (cls.memberNames.FindFromEnd(id) < 0) cls.memberNames.AddId(id);
  }

  for (std::int32_t n = in.ReadCount(2 * kMinText); n > 0; --n) {
    FunctionKind kind;
    if (!FunctionKindFromText(in.ReadText(), kind)) Broken(cls);
    TFunction* fn = NewFunction(kind, &cls, Names().NameId(in.ReadText()));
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

  TreeLinkResolver resolver;
  for (TFunction* fn : cls.methods) {
    if (fn->ownerClass == &cls && IsNormalFunction(fn)) {
      if (auto& code = static_cast<TNormalFunction*>(fn)->code) Relink(*code, &cls, resolver);
    }
  }
  Relink(*cls.code, &cls, resolver);
  cls.compiled = true;
  return true;
}

bool LoadCompiledFile(TRTTI& cls) {
  std::string path = CachePath(cls);
  if (!FileExists(path)) return false;
  try {
    if (LoadCompiled(cls, ReadWholeFile(path))) return true;
  } catch (const std::exception&) {
    WriteLog("not a valid Class File");
  }
  cls.Reset();
  return false;
}

}  // namespace zarvo
