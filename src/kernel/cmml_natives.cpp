#include "kernel/cmml_natives.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/custom_resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/sgml.h"
#include "vm/object/cell_list.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"

namespace zarvo {

template <>
struct HostKindOf<TSGML> {
  static constexpr HostKind value = HostKind::kElement;
};

namespace {

// The member of a CMML object that holds its element's handle.
constexpr std::string_view kElementMember = "_element";

// The elements the table was bound with: the kernel's.
ScriptElements& Elements(const NativeCall& call) { return *call.Host<ScriptElements>(); }

// The receiver's element; a run-time error when it names none.
TSGML& ElementOf(const NativeCall& call) {
  ObjectInstance* self = call.result->tag == Tag::kObject ? AsObject(*call.result) : nullptr;
  Value* member = self ? MemberNamed(self, Names().NameId(kElementMember)) : nullptr;
  return *HandleArgument<TSGML>(member ? *member : Value::Null());
}

void ReturnString(const NativeCall& call, const std::string& text) { SetObject(call.result, MakeString(text)); }

// The global a wrapping statement answered in, as the native's result.
void ReturnGlobal(const NativeCall& call, std::string_view name) {
  if (const Value* made = GlobalValueCell(name)) {
    Assign(call.result, made);
  } else {
    SetNull(call.result);
  }
}

void GetTagName(NativeCall& call) { ReturnString(call, ElementOf(call).GetTagName()); }

void GetAttr(NativeCall& call) {
  TSGML& element = ElementOf(call);
  ReturnString(call, element.GetAttr(ToText(call.Arg(1))));
}

void SetAttr(NativeCall& call) {
  TSGML& element = ElementOf(call);
  element.SetAttr(ToText(call.Arg(1)), ToText(call.Arg(2)));
  SetNull(call.result);
}

void SetTagName(NativeCall& call) {
  TSGML& element = ElementOf(call);
  element.SetTagName(ToText(call.Arg(1)));
  SetNull(call.result);
}

// addSubItem(tag): the text "<" + tag + "/>" read as an element (so a tag
// may bring attributes along), appended, and answered as a CMML object.
// A text that reads as no element adds nothing and answers null.
void AddSubItem(NativeCall& call) {
  TSGML& element = ElementOf(call);
  std::unique_ptr<TSGML> item = TSGML::Parse("<" + ToText(call.Arg(1)) + "/>");
  if (!item) {
    SetNull(call.result);
    return;
  }
  TSGML& added = *item;
  element.AddSubItem(std::move(item));
  WrapElement(Elements(call), added);
  ReturnGlobal(call, "$_tmp_cmml");
}

void GetSubItems(NativeCall& call) {
  TSGML& element = ElementOf(call);
  RunStatement("$_tmp_cmml_list=new Array();");
  for (int i = 0; i < element.SubItemCount(); ++i) {
    WrapElement(Elements(call), element.SubItem(i));
    RunStatement("$_tmp_cmml_list.add($_tmp_cmml);");
  }
  ReturnGlobal(call, "$_tmp_cmml_list");
}

// BuiltInResource._n_getSubRes: the children of a list resource as an
// Array of native references; null for other resources.
void GetSubRes(NativeCall& call) {
  ObjectInstance* self = call.result->tag == Tag::kObject ? AsObject(*call.result) : nullptr;
  Value* member = self ? MemberNamed(self, NameTable::kGenerator) : nullptr;
  auto* list = dynamic_cast<TResourceList*>(member ? AsNative<TResource>(*member) : nullptr);
  Value* argument = GlobalValueCell("$_1");
  if (!list || !argument) {
    SetNull(call.result);
    return;
  }
  auto cells = std::make_unique<TCellList>();
  for (int i = 0; i < list->ChildCount(); ++i) {
    Value child = Value::Native(list->Child(i)->NativeHandle());
    cells->Add(child);
  }
  SetNative(argument, VmHandles().AddOwned(std::move(cells)));
  RunStatement("$_2=new Array();$_2._setBody($_1);");
  SetInt(argument, 0);
  ReturnGlobal(call, "$_2");
}

constexpr std::string_view kCmml = "classes.lang.CMML";
constexpr std::string_view kBuiltIn = "classes.customres.BuiltInResource";

// A resource seen through BuiltInResource cannot be added to, taken from,
// initialised or saved by a script: those natives do nothing.
constexpr NativeBinding kNatives[] = {
    {kCmml, "_n_getTagName", GetTagName},
    {kCmml, "_n_getAttr", GetAttr, 1},
    {kCmml, "_n_setAttr", SetAttr, 2},
    {kCmml, "_n_setTagName", SetTagName, 1},
    {kCmml, "_n_addSubItem", AddSubItem, 1},
    {kCmml, "_n_getSubItems", GetSubItems},
    {kBuiltIn, "_n_getSubRes", GetSubRes},
    {kBuiltIn, "_n_addSubRes", NativeDoesNothing},
    {kBuiltIn, "_n_delSubRes", NativeDoesNothing},
    {kBuiltIn, "_n_onInit", NativeDoesNothing},
    {kBuiltIn, "_n_save", NativeDoesNothing},
};

}  // namespace

ScriptElements::~ScriptElements() = default;

TSGML& ScriptElements::Keep(const TSGML& element) {
  kept_.push_back(TSGML::Parse(element.ToSgmlText("")));
  if (!kept_.back()) kept_.back() = std::make_unique<TSGML>();
  return *kept_.back();
}

Handle ScriptElements::HandleOf(TSGML& element) {
  auto found = handles_.find(&element);
  if (found != handles_.end() && VmHandles().Find<TSGML>(found->second) == &element) return found->second;
  const Handle handle = VmHandles().Add(&element);
  handles_[&element] = handle;
  return handle;
}

void ScriptElements::Forget() {
  for (const auto& [element, handle] : handles_) {
    if (VmHandles().Find<TSGML>(handle) == element) VmHandles().Remove(handle);
  }
  handles_.clear();
  kept_.clear();
}

void WrapElement(ScriptElements& elements, TSGML& element) {
  Value* argument = GlobalValueCell("$_tmp_cmml2");
  if (!argument) return;
  SetNative(argument, elements.HandleOf(element));
  RunStatement("$_tmp_cmml=new CMML($_tmp_cmml2);");
  SetInt(argument, 0);
}

std::span<const NativeBinding> CmmlNatives() { return kNatives; }

}  // namespace zarvo
