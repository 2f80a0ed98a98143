#include "vm/object/machine_resources.h"

#include <exception>
#include <memory>

#include "platform/messages.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/sgml.h"
#include "vm/object/global_value.h"
#include "vm/object/handle_table.h"
#include "vm/object/rtti.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

// Sets the global "$_1" to the value; false when there is no global to set.
bool SetArgument(const Value& value) {
  Value* arg = GlobalValueCell("$_1");
  if (!arg) return false;
  Assign(arg, &value);
  return true;
}

// A resource as scripts see it: a native handle naming it, and the
// BuiltInResource object made for it on first use.
class MachineScriptSide : public TResourceScriptSide {
 public:
  explicit MachineScriptSide(TResource& resource) : resource_(resource) {}

  // When a script holds an object for the resource, the object hears
  // "onDestroy" and is let go.
  ~MachineScriptSide() override {
    try {
      if (object_.tag == Tag::kObject) {
        if (SetArgument(object_)) RunStatement("$_1.onDestroy();");
        SetInt(&object_, 0);
      }
    } catch (const std::exception& e) {
      // A destructor cannot pass the failure on; the user still learns of it.
      ShowMessage(e.what());
    }
    if (handle_) VmHandles().Remove(handle_);
  }

  std::uint32_t NativeHandle() override {
    if (!handle_) handle_ = VmHandles().Add(&resource_);
    return handle_;
  }

  Value* ScriptObject() override {
    if (object_.tag != Tag::kObject) {
      Value handle = Value::Native(NativeHandle());
      if (SetArgument(handle)) {
        RunStatement("$_2=new BuiltInResource($_1);");
        if (Value* made = GlobalValueCell("$_2")) Assign(&object_, made);
      }
    }
    return &object_;
  }

  void AdoptScriptObject(const Value& object) override { Assign(&object_, &object); }

  void ReleaseValues() override {
    // Letting go of a whole tree destroys each class's instances in turn:
    // an object destroyed already (a custom resource's, whose class came
    // first) has no reference left to give back.
    if (object_.tag == Tag::kObject && !InstanceAt(object_.payload)) {
      object_ = Value::Null();
      return;
    }
    if (object_.tag == Tag::kObject || object_.tag == Tag::kNative) LetGo(&object_);
  }

  void Mark(TValueMarker& marker) override { marker.MarkValue(object_); }

 private:
  TResource& resource_;
  Value object_;
  Handle handle_ = 0;
};

}  // namespace

void RegisterMachineResources() {
  RegisterResourceKind("class", [](const TSGML& element) -> std::unique_ptr<TResource> {
    return std::make_unique<TRTTI>(element.GetAttr("name"));
  });
  RegisterGlobalValues();
}

void RegisterGlobalValues() {
  RegisterResourceKind("globalvalue", [](const TSGML& element) -> std::unique_ptr<TResource> {
    auto global = std::make_unique<TGlobalValue>();
    global->SetValueText(element.GetAttr("value"));
    return global;
  });
  SetScriptSideMaker([](TResource& resource) -> std::unique_ptr<TResourceScriptSide> {
    return std::make_unique<MachineScriptSide>(resource);
  });
}

}  // namespace zarvo
