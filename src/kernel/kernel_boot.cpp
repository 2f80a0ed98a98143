#include "kernel/kernel_boot.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "kernel/application_id.h"
#include "vm/natives/random_generator.h"
#include "kernel/cmml_natives.h"
#include "kernel/custom_resource.h"
#include "kernel/generator.h"
#include "kernel/native_binding_table.h"
#include "kernel/pattern_resources.h"
#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/alias.h"
#include "screen/panel_natives.h"
#include "screen/screen_state.h"
#include "screen/sprite_natives.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "runtime/class_loader.h"
#include "runtime/evaluate.h"
#include "vm/object/instance_pool.h"
#include "vm/object/machine_resources.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/machine.h"

namespace zarvo {
namespace {

TRTTI* ClassAt(TResource& root, std::string_view path) { return dynamic_cast<TRTTI*>(root.Lookup(path)); }

// The class records of the tree.
std::vector<TRTTI*> ClassesOf(TResource& root) {
  struct Classes : TResourceIterator {
    std::vector<TRTTI*> found;
    void Visit(TResource& r) override {
      if (auto* cls = dynamic_cast<TRTTI*>(&r)) found.push_back(cls);
    }
  } classes;
  root.Accept(classes);
  return classes.found;
}

// Calls act on each unreferenced (count 0) or each live instance of the
// classes, among the blocks there were when it began: a destructor run by
// act may grow the pools.
template <class Act>
void EachInstance(const std::vector<TRTTI*>& classes, bool unreferenced_only, Act&& act) {
  std::vector<std::size_t> sizes;
  for (TRTTI* cls : classes) sizes.push_back(cls->instances.size());
  for (std::size_t c = 0; c < classes.size(); ++c) {
    for (std::size_t i = 0; i < sizes[c]; ++i) {
      auto* obj = VmArena().At<ObjectInstance>(classes[c]->instances[i]);
      if (unreferenced_only ? obj->refCount == 0 : obj->refCount != -1) act(obj);
    }
  }
}

// The live instances of the classes.
std::vector<ObjectInstance*> LiveInstancesOf(const std::vector<TRTTI*>& classes) {
  std::vector<ObjectInstance*> live;
  EachInstance(classes, false, [&](ObjectInstance* obj) { live.push_back(obj); });
  return live;
}

}  // namespace

void ReleaseAllValues(TResource& root) {
  // Round after round: what nothing refers to any more goes first, one by
  // one in the order references fall (its destructor sees the objects it
  // holds whole); when only what is still held is left (cycles, and what
  // resources hold), all of that goes as one group, so that no object is
  // freed while another still names it and no count falls below zero.
  // Each round lets go of the globals first: a destructor that stored its
  // object (or another) in a global made it reachable again, and the next
  // round frees it (its destructor has run).  The rounds are bounded: a
  // destructor that makes a new object of its own class each time cannot
  // keep the end from coming.
  const std::vector<TRTTI*> classes = ClassesOf(root);
  TResource* globals = root.Lookup("usrglobal");
  for (int round = 0; round < kDestructorRounds; ++round) {
    if (globals) globals->ReleaseValues();
    bool any = false;
    EachInstance(classes, true, [&](ObjectInstance* obj) {
      Destroy(obj);
      any = true;
    });
    if (any) continue;
    DyingGroup held(LiveInstancesOf(classes));
    if (held.empty()) break;
    held.RunDestructors();
    // What the destructors stored in globals is let go while the group is
    // still whole.
    if (globals) globals->ReleaseValues();
  }
  // What destructors still made is freed without them.
  if (std::vector<ObjectInstance*> left = LiveInstancesOf(classes); !left.empty()) {
    WriteLog("Destructors still made new objects after " + std::to_string(kDestructorRounds) +
             " rounds; " + std::to_string(left.size()) + " are freed without their destructors");
    DyingGroup(std::move(left)).Free();
  }
  root.ReleaseValues();
}

TKernel::TKernel(std::string_view system_directory, std::span<const NativeTable> hosted, ScreenState* screen)
    : own_screen_(screen ? nullptr : std::make_unique<ScreenState>()),
      elements_(std::make_unique<ScriptElements>()),
      screen_(screen ? screen : own_screen_.get()) {
  try {
    Load(system_directory, hosted);
  } catch (...) {
    Shutdown();
    throw;
  }
}

void TKernel::Load(std::string_view system_directory, std::span<const NativeTable> hosted) {
  WriteLog("Welcome to Zarvo System Ver 1.09");
  WriteLog("Zarvo Player: a portable player for the games of this system");
  WriteLog("Scripts run on our own virtual machine, the same on every host");
  WriteLog("");
  WriteLog("Starting System..");

  WriteLog("Loading Enviroment Values");
  SetSystemDirectory(std::string(system_directory));
  SetBaseDirectory(std::string(system_directory));

  WriteLog("Loading Kernel Resources..");
  RegisterMachineResources();
  RegisterGenerators();
  RegisterCustomResources(*elements_);
  RegisterPatternResources();
  InstallClassLoader();
  InstallEvaluator();  // global variables' initial values are statements
  const std::string path = ResolvePath(kKernelResourcePath, system_directory);
  try {
    root_ = LoadResourceFile(path);
  } catch (const std::exception& e) {
    throw EBootError(e.what());
  }
  if (!root_) throw EBootError(MessageText(Msg::kNotAResourceDocument, {path}));
  SetRootResource(root_.get());

  Core().string = ClassAt(*root_, "classes.lang.String");
  Core().array = ClassAt(*root_, "classes.lang.Array");

  WriteLog("Compiling Kernel Resources..");
  try {
    root_->InitializeAll();
  } catch (const std::exception& e) {
    // A kernel class that does not compile has been reported; the rest of
    // the kernel still serves.
    WriteLog(e.what());
  }

  WriteLog("Setting Native Interfaces..");
  BindNatives(hosted);
  try {
    LoadKernelPatterns(*root_, *screen_);
  } catch (const std::exception& e) {
    // A kernel image that is no picture: games still run, without it.
    ShowMessage(e.what());
  }
  if (auto* list = dynamic_cast<TResourceList*>(root_.get())) {
    for (int i = 0; i < list->ChildCount(); ++i) kernel_parts_.push_back(list->Child(i)->Name());
  }
  WriteLog("Ready");
}

void TKernel::BindNatives(std::span<const NativeTable> hosted) {
  for (std::span<const NativeBinding> routines : NativeTables()) {
    NativeTable table{routines};
    if (routines.data() == SpriteNatives().data() || routines.data() == PanelNatives().data()) table.host = screen_;
    if (routines.data() == CmmlNatives().data()) table.host = elements_.get();
    for (const NativeTable& h : hosted) {
      if (h.routines.data() == routines.data()) table.host = h.host;
    }
    Bind(table);
  }
  if (Core().array) {
    std::int32_t hint = -1;
    Core().arrayBodyIndex = FindMember(Core().array, Names().NameId("_x"), hint);
  }
}

void TKernel::Bind(const NativeTable& table) {
  std::string_view path;
  TRTTI* cls = nullptr;
  for (const NativeBinding& routine : table.routines) {
    if (routine.classPath != path) {
      path = routine.classPath;
      cls = ClassAt(*root_, path);
      // Natives bound to nothing would leave scripts calling a class that
      // is not there; better to say so now.
      if (!cls) throw EBootError(MessageText(Msg::kKernelLacksClass, {path.substr(path.rfind('.') + 1)}));
    }
    // A class that did not compile has been reported already; it
    // declares nothing to bind.
    if (cls->compiled) BindNativeRoutine(cls, routine, table.host);
  }
}

std::uint32_t TKernel::KernelId() {
  if (!kernel_id_) {
    std::vector<TResource*> parts;
    for (const std::string& name : kernel_parts_) {
      if (TResource* part = root_->FindChild(name)) parts.push_back(part);
    }
    // Computed on first use, mid-game: a generator of its own keeps the
    // game's sequence where it was.
    RandomGenerator random;
    kernel_id_ = ResourceFilesId(parts, random);
  }
  return *kernel_id_;
}

TKernel::~TKernel() { Shutdown(); }

void TKernel::Shutdown() {
  // The end never fails: what a destructor or a release raises is told,
  // and the machine is reset all the same.
  try {
    if (root_) ReleaseAllValues(*root_);
  } catch (const std::exception& e) {
    WriteLog(std::string("Shutdown: ") + e.what());
  }
  SetRootResource(nullptr);
  root_.reset();
  elements_->Forget();
  // The factory's builder of custom resources refers to the elements.
  SetCustomResourceBuilder({});
  TheMachine().Reset();
  screen_->patterns.Clear();
  screen_->kernel_patterns = 0;
}

}  // namespace zarvo
