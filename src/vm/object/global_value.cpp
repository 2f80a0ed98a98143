#include "vm/object/global_value.h"

#include "platform/messages.h"
#include "res/init_context.h"
#include "res/resource_globals.h"
#include "res/sgml.h"
#include "vm/object/arena.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

// The initial-value expression that gives a global its current value again:
// integers and strings survive a save; anything else starts null.
std::string ValueTextOf(const Value& v) {
  if (v.tag == Tag::kInt) return std::to_string(v.IntPayload());
  if (ObjectInstance* obj = AsObject(v); obj && StringTextOf(obj)) return ToLiteral(v);
  return "";
}

}  // namespace

TGlobalValue::TGlobalValue() : cell_(VmArena().Allocate(sizeof(Value))) {}

TGlobalValue::~TGlobalValue() {
  try {
    SetNull(ValuePtr());
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  VmArena().Free(cell_, sizeof(Value));
}

Value* TGlobalValue::ValuePtr() { return VmArena().At<Value>(cell_); }

void TGlobalValue::Initialize(TInitContext& context) {
  ++context.ready;
  if (!value_text_.empty()) RunStatement(Name() + "=" + value_text_ + ";");
}

void TGlobalValue::WriteTo(std::vector<std::string>& lines, const std::string& indent) {
  std::string text;
  if (!Name().empty() && Name()[0] == '$') {
    // The value lives where scripts reach the name: usually in usrglobal,
    // which is not always this resource.
    TResource* root = RootResource();
    TResource* global = root ? root->Lookup(Name()) : this;
    if (Value* v = global ? global->ValuePtr() : nullptr) text = ValueTextOf(*v);
  }
  value_text_ = text;
  TSGML element;
  element.SetTagName("globalvalue");
  element.SetAttr("name", Name());
  element.SetAttr("value", SgmlEscape(value_text_));
  lines.push_back(element.ToSgmlText(indent));
}

void TGlobalValue::ReleaseValues() {
  TResource::ReleaseValues();
  Value* v = ValuePtr();
  // A class let go before this global may have taken its object along.
  if (v->tag == Tag::kObject || v->tag == Tag::kNative) LetGo(v);
}

void TGlobalValue::Mark(TValueMarker& marker) {
  TResource::Mark(marker);
  marker.MarkValue(*ValuePtr());
}

void SetGlobalInt(std::string_view dollar_name, std::int32_t value) {
  if (Value* cell = GlobalValueCell(dollar_name)) SetInt(cell, value);
}

}  // namespace zarvo
