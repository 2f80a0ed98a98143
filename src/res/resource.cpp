#include "res/resource.h"

#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/alias.h"
#include "res/init_context.h"
#include "res/res_error.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "vm/runtime_error.h"

namespace zarvo {
namespace {

// Sets the global "$_1" to the value; false when there is no global to set.
bool SetArgument(const Value& value) {
  Value* arg = GlobalValueCell("$_1");
  if (!arg) return false;
  Assign(arg, &value);
  return true;
}

}  // namespace

TResource::~TResource() {
  try {
    if (script_object_.tag == Tag::kObject) {
      if (SetArgument(script_object_)) RunStatement("$_1.onDestroy();");
      SetInt(&script_object_, 0);
    }
  } catch (const std::exception& e) {
    // A destructor cannot pass the failure on; the user still learns of it.
    ShowMessage(e.what());
  }
  if (handle_) VmHandles().Remove(handle_);
}

std::unique_ptr<TIterator> TResource::GetIterator() { return nullptr; }
void TResource::AddChild(std::unique_ptr<TResource>) {}
TResource* TResource::FindChild(std::string_view) const { return nullptr; }

void TResource::SetName(std::string name) {
  name_ = std::move(name);
  if (parent_) parent_->ForgetNameIndex();
}
Value* TResource::ValuePtr() { return nullptr; }
void TResource::RemoveChild(TResource*) {}
void TResource::Initialize(TInitContext&) {}
void TResource::WriteTo(std::vector<std::string>&, const std::string&) {}
void TResource::Sweep() {}
void TResource::Accept(TResourceIterator& visitor) { visitor.Visit(*this); }

Handle TResource::NativeHandle() {
  if (!handle_) handle_ = VmHandles().Add(this);
  return handle_;
}

Value* TResource::ScriptObject() {
  if (script_object_.tag != Tag::kObject) {
    Value handle = Value::Native(NativeHandle());
    if (SetArgument(handle)) {
      RunStatement("$_2=new BuiltInResource($_1);");
      if (Value* made = GlobalValueCell("$_2")) Assign(&script_object_, made);
    }
  }
  return &script_object_;
}

TResource* TResource::Lookup(std::string_view dotted_path) {
  TResource* node = this;
  for (;;) {
    if (dotted_path.empty()) return node;
    size_t dot = dotted_path.find('.');
    std::string_view first = dotted_path.substr(0, dot);
    TResource* child = node->FindChild(first);
    if (dot != std::string_view::npos) {
      if (!child) return nullptr;
      node = child;
      dotted_path.remove_prefix(dot + 1);
      continue;
    }
    if (child || node != RootResource()) return child;
    // A bare name at the root: a class by its short name, else a global.
    if (TResource* cls = Aliases().Find(first)) return cls;
    if (first.empty() || first[0] != '$') return nullptr;
    TResource* globals = node->FindChild("usrglobal");
    if (!globals) return nullptr;
    if (TResource* global = globals->FindChild(first)) return global;
    TSGML element;
    element.SetTagName("globalvalue");
    element.SetAttr("name", first);
    std::unique_ptr<TResource> created = BuildResource(element);
    TResource* result = created.get();
    globals->AddChild(std::move(created));
    return result;
  }
}

void TResource::InitializeAll() {
  std::int32_t previous_ready = -1;
  for (;;) {
    TInitContext context;
    Initialize(context);
    if (context.failed > 0) throw EResError(Utf8ToCp932("初期化に失敗しました"));
    if (context.ready == previous_ready) throw EResError(Utf8ToCp932("循環参照があります"));
    if (context.pending == 0) return;
    previous_ready = context.ready;
  }
}

void TResource::ReleaseValues() {
  if (script_object_.tag == Tag::kObject || script_object_.tag == Tag::kNative) SetNull(&script_object_);
}

void TResource::Mark(TValueMarker& marker) { marker.MarkValue(script_object_); }

void TResource::ListNames(std::vector<std::string>& lines, const std::optional<std::string>& path) {
  lines.push_back(path ? *path : name_);
}

std::unique_ptr<TResource> TResource::Clone() {
  std::vector<std::string> lines;
  WriteTo(lines, "");
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return ResourceFromText(text);
}

Value* GlobalValueCell(std::string_view dollar_name) {
  TResource* root = RootResource();
  TResource* global = root ? root->Lookup(dollar_name) : nullptr;
  return global ? global->ValuePtr() : nullptr;
}

}  // namespace zarvo
