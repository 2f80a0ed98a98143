#include "vm/object/rtti.h"

#include <utility>

#include "bytecode/source_position.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/alias.h"
#include "res/init_context.h"
#include "res/path_text.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/sgml.h"
#include "res/tree_stamp.h"
#include "vm/object/arena.h"
#include "vm/object/name_table.h"
#include "vm/object/runtime_error.h"

namespace zarvo {

ClassCompiler SetClassCompiler(ClassCompiler compiler) {
  return std::exchange(InstalledClassCompiler(), std::move(compiler));
}

void KeepUntilReset(std::unique_ptr<TRTTI> cls) { KeptClasses().push_back(std::move(cls)); }
void ReleaseKeptClasses() { KeptClasses().clear(); }

TRTTI::TRTTI(std::string name) {
  SetName(std::move(name));
  aliased = Aliases().Register(Name(), this);
  handle_ = VmHandles().Add(this);
  self_cell_ = VmArena().Allocate(sizeof(Value));
  *SelfValue() = Value::Native(handle_);
}

TRTTI::~TRTTI() {
  Reset();
  VmArena().Free(self_cell_, sizeof(Value));
  VmHandles().Remove(handle_);
  if (aliased) Aliases().Unregister(Name(), this);
}

void TRTTI::Initialize(TInitContext& context) {
  if (!compiled) {
    Reset();
    compileFailed = false;
    if (InstalledClassCompiler()) InstalledClassCompiler()(*this);
  }
  if (compileFailed) {
    ++context.failed;
  } else if (compiled) {
    ++context.ready;
  } else {
    ++context.pending;
  }
}

void TRTTI::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  TSGML element;
  element.SetTagName("class");
  element.SetAttr("name", Name());
  element.SetAttr("src", RelativePath(SourcePath(), BaseDirectory()));
  lines.push_back(element.ToSgmlText(indent));
}

void TRTTI::ReleaseValues() {
  TResource::ReleaseValues();
  DestroyInstances(this);
}

void TRTTI::Mark(TValueMarker& marker) {
  TResource::Mark(marker);
  if (!CollectorCheckMode() || instanceSize < 0) return;
  // By index: a gc_mark method run on the way may grow the pool.
  for (std::size_t i = 0; i < instances.size(); ++i) {
    if (VmArena().At<ObjectInstance>(instances[i])->refCount != -1) marker.MarkValue(Value::Object(instances[i]));
  }
}

void TRTTI::Sweep() {
  // The collector's sweep of the pool.  In the check mode, where the record
  // itself visited each live instance once, a count that differs from the
  // references found is reported, and marks start over; otherwise the
  // collector destroys what is unmarked, all pools together.
  WriteLog("sweeping " + Name());
  if (!CollectorCheckMode()) return;
  for (std::uint32_t offset : instances) {
    auto* obj = VmArena().At<ObjectInstance>(offset);
    if (obj->refCount == -1) continue;
    if (obj->mark - 1 != obj->refCount) ReportCountMismatch(obj);
    obj->mark = 0;
  }
}

Value* TRTTI::SelfValue() const { return VmArena().At<Value>(self_cell_); }

std::string TRTTI::IdentityText() const { return std::to_string(handle_) + "@" + Name(); }

void TRTTI::FreePool() {
  // The blocks go back to the arena and the handle may be retired after
  // this: nothing decoded of an instance before may be trusted any more.
  InstanceLayoutChanged();
  if (instanceSize > 0) {
    for (std::uint32_t offset : instances) {
      if (VmArena().At<ObjectInstance>(offset)->refCount != -1) --LiveInstances();
    }
    pool.Free(static_cast<std::uint32_t>(instanceSize));
  }
  instances.clear();
  instanceSize = -1;
}

void TRTTI::Reset() {
  TreeChanged();
  compiled = false;
  memberNames.Clear();
  std::vector<TFunction*> dropped;
  dropped.swap(methods);
  constructorCache = destructorCache = nullptr;
  noConstructor = noDestructor = false;
  for (TFunction* fn : dropped) DropFunction(fn);
  FreePool();
  code.reset();
}

namespace {

// A source path as the host writes it, still in CP932: the separators turn
// into "/", the second bytes of double-byte characters stay as they are.
std::string HostStylePath(std::string_view system_path) {
  std::string path(system_path);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      ++i;
    } else if (b == '\\') {
      path[i] = '/';
    }
  }
  return path;
}

}  // namespace

std::string SourcePlace(const TRTTI& cls, std::int32_t offset) {
  std::string file = !cls.sourceLabel.empty() ? cls.sourceLabel
                     : !cls.SourcePath().empty() ? HostStylePath(cls.SourcePath())
                                                 : cls.ClassName();
  if (offset < 0) return file;
  return PlaceText(file, cls.sourceText, static_cast<std::size_t>(offset));
}

std::int32_t FindMember(const TRTTI* cls, std::int32_t id, std::int32_t& hint) { return cls->memberNames.Find(id, hint); }

TFunction* FindMethodDynamic(const TRTTI* cls, std::int32_t id, std::int32_t& hint) {
  const auto& m = cls->methods;
  if (hint >= 0 && static_cast<std::size_t>(hint) < m.size() && m[hint]->nameId == id) return m[hint];
  for (auto i = static_cast<std::int32_t>(m.size()) - 1; i >= 0; --i) {
    if (m[i]->nameId == id) {
      hint = i;
      return m[i];
    }
  }
  hint = -1;
  return nullptr;
}

std::int32_t IndexOfMethod(const TRTTI* cls, std::string_view text) {
  std::int32_t id = Names().FindId(text);
  if (id < 0) return -1;
  for (std::size_t i = 0; i < cls->methods.size(); ++i) {
    if (cls->methods[i]->nameId == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

TFunction* FindMethodByName(const TRTTI* cls, std::string_view text) { return MethodAt(cls, IndexOfMethod(cls, text)); }

namespace {

// Absence is remembered too: most classes have no destructor, and every
// destruction asks.  Adding or replacing a method forgets both answers.
TFunction* LastOfKind(TRTTI* cls, FunctionKind kind, TFunction*& cache, bool& none) {
  if (cache || none) return cache;
  for (auto it = cls->methods.rbegin(); it != cls->methods.rend(); ++it) {
    if ((*it)->Kind() == kind) return cache = *it;
  }
  none = true;
  return nullptr;
}

}  // namespace

TFunction* GetConstructor(TRTTI* cls) {
  return LastOfKind(cls, FunctionKind::kConstructor, cls->constructorCache, cls->noConstructor);
}

TFunction* GetDestructor(TRTTI* cls) {
  return LastOfKind(cls, FunctionKind::kDestructor, cls->destructorCache, cls->noDestructor);
}

bool IsSubclassOf(const TRTTI* cls, const TRTTI* other) {
  for (; cls; cls = cls->superClass) {
    if (cls == other) return true;
  }
  return false;
}

void AddMethod(TRTTI* cls, TFunction* fn) {
  cls->noConstructor = cls->noDestructor = false;
  cls->methods.push_back(fn);
  ++fn->useCount;
}

void DefineMethod(TRTTI* cls, TFunction* fn) {
  for (TFunction*& slot : cls->methods) {
    if (slot->nameId == fn->nameId) {
      TFunction* replaced = slot;
      slot = fn;
      ++fn->useCount;
      if (cls->constructorCache == replaced) cls->constructorCache = nullptr;
      if (cls->destructorCache == replaced) cls->destructorCache = nullptr;
      cls->noConstructor = cls->noDestructor = false;
      DropFunction(replaced);
      return;
    }
  }
  AddMethod(cls, fn);
}

void InheritMethods(TRTTI* cls) {
  if (!cls->superClass) return;
  for (TFunction* fn : cls->superClass->methods) AddMethod(cls, fn);
}

void InheritMembers(TRTTI* cls) {
  if (!cls->superClass) return;
  const TRapidStringList& names = cls->superClass->memberNames;
  for (std::int32_t i = 0; i < names.Count(); ++i) cls->memberNames.AddId(names.IdAt(i));
}

void BindNative(TRTTI* cls, std::string_view text, NativeEntry entry, bool leaf, void* host, std::int32_t minArgs) {
  // The first native of that name: a script method of the same name (an
  // inherited one comes first in the table) must never be taken for one.
  std::int32_t id = Names().FindId(text);
  for (TFunction* fn : cls->methods) {
    if (fn->nameId == id && fn->Kind() == FunctionKind::kNative) {
      static_cast<TNativeFunction*>(fn)->entry = entry;
      // Only a bound routine is a leaf: the interpreter's shortcut calls it
      // without asking for the routine again.
      static_cast<TNativeFunction*>(fn)->leaf = leaf && entry;
      static_cast<TNativeFunction*>(fn)->host = host;
      static_cast<TNativeFunction*>(fn)->minArgs = minArgs;
      return;
    }
  }
  ShowMessage(MessageText(Msg::kUndeclaredNative, {cls->ClassName(), text}));
}

}  // namespace zarvo
