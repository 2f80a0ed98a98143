/*
 * Gives TResource its default behaviour and the shared pieces around it: a script side made lazily
 * by an installed maker, lookup along a dotted path, repeated initialisation passes, and cloning
 * through the resource's own saved text. Most virtuals here do nothing, so leaves of the tree need
 * not override them, while lists override the child operations. At the root, Lookup also consults
 * class aliases and creates "$" globals on demand through BuildResource.
 */
#include "res/resource.h"

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/alias.h"
#include "res/init_context.h"
#include "res/res_error.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "res/tree_stamp.h"

namespace zarvo {
namespace {

ScriptSideMaker& Maker() {
  static ScriptSideMaker maker;
  return maker;
}

}  // namespace

void SetScriptSideMaker(ScriptSideMaker maker) { Maker() = std::move(maker); }

// The script side goes first, while the resource is still whole enough to
// be named by its handle.
TResource::~TResource() {
  TreeChanged();
  script_side_.reset();
}

TResourceScriptSide* TResource::ScriptSide() {
  // Made on first use and only once a maker is installed; until then every script-facing call
  // answers 0 or null, and the first call after installation makes the side.
  if (!script_side_ && Maker()) script_side_ = Maker()(*this);
  return script_side_.get();
}

std::unique_ptr<TIterator> TResource::GetIterator() { return nullptr; }
void TResource::AddChild(std::unique_ptr<TResource>) {}
TResource* TResource::FindChild(std::string_view) const { return nullptr; }

void TResource::SetName(std::string name) {
  name_ = std::move(name);
  TreeChanged();
  // The holding list finds its children by name, so its index must be dropped or it would still
  // find this resource under the old name.
  if (parent_) parent_->ForgetNameIndex();
}
Value* TResource::ValuePtr() { return nullptr; }
void TResource::RemoveChild(TResource*) {}
void TResource::Initialize(TInitContext&) {}
void TResource::WriteTo(std::vector<std::string>&, const std::string&) {}
void TResource::Sweep() {}
void TResource::Accept(TResourceIterator& visitor) { visitor.Visit(*this); }

std::uint32_t TResource::NativeHandle() {
  TResourceScriptSide* side = ScriptSide();
  return side ? side->NativeHandle() : 0;
}

void TResource::SetScriptObject(const Value& object) {
  if (TResourceScriptSide* side = ScriptSide()) side->AdoptScriptObject(object);
}

Value* TResource::ScriptObject() {
  TResourceScriptSide* side = ScriptSide();
  return side ? side->ScriptObject() : nullptr;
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
    // Outside the root, a missing final name is simply null.
    if (child || node != RootResource()) return child;
    // A bare name at the root: a class by its short name, else a global.
    if (TResource* cls = Aliases().Find(first)) return cls;
    // Only names starting with "$" are globals; an empty name ends here as well.
    if (first.empty() || first[0] != '$') return nullptr;
    TResource* globals = node->FindChild("usrglobal");
    if (!globals) return nullptr;
    if (TResource* global = globals->FindChild(first)) return global;
    TSGML element;
    element.SetTagName("globalvalue");
    element.SetAttr("name", first);
    // Added to usrglobal, so the next lookup of this name finds it through FindChild instead of
    // building another.
    std::unique_ptr<TResource> created = BuildResource(element);
    if (!created) return nullptr;  // no machine has registered global values
    TResource* result = created.get();
    globals->AddChild(std::move(created));
    return result;
  }
}

void TResource::InitializeAll() {
  // Each pass counts into a fresh context; a failure ends the loop before anything else, then a
  // pass whose ready count equals the previous pass's (5 and then 5 again) is taken as a stall.
  // Starting at -1 keeps the first pass from being compared against a real count.
  std::int32_t previous_ready = -1;
  for (;;) {
    TInitContext context;
    Initialize(context);
    if (context.failed > 0) throw EResError(MessageText(Msg::kInitialisationFailed));
    if (context.ready == previous_ready) throw EResError(MessageText(Msg::kCircularWait));
    if (context.pending == 0) return;
    previous_ready = context.ready;
  }
}

void TResource::ReleaseValues() {
  if (script_side_) script_side_->ReleaseValues();
}

void TResource::Mark(TValueMarker& marker) {
  if (script_side_) script_side_->Mark(marker);
}

void TResource::ListNames(std::vector<std::string>& lines, const std::optional<std::string>& path) {
  lines.push_back(path ? *path : name_);
}

std::unique_ptr<TResource> TResource::Clone() {
  std::vector<std::string> lines;
  WriteTo(lines, "");
  std::string text;
  // The lines are joined with CRLF and read back by ResourceFromText; a kind that keeps the base
  // WriteTo writes nothing and so clones from empty text.
  for (const auto& line : lines) text += line + "\r\n";
  return ResourceFromText(text);
}

// Goes through Lookup, so asking for a "$" name that does not exist yet creates that global.
Value* GlobalValueCell(std::string_view dollar_name) {
  TResource* root = RootResource();
  TResource* global = root ? root->Lookup(dollar_name) : nullptr;
  return global ? global->ValuePtr() : nullptr;
}

}  // namespace zarvo
