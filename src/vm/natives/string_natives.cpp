#include "vm/natives/string_natives.h"

#include <algorithm>
#include <string>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "vm/object/cell_list.h"
#include "vm/object/name_table.h"
#include "vm/natives/regexp.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"
#include "vm/natives/string_split.h"

namespace zarvo {
namespace {

bool StartsTwoByteCharacter(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

void WLength(Value* result, std::int32_t, std::int32_t) { SetInt(result, WideLength(ToText(*result))); }

void WSubstring(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  std::string text = ToText(*result);
  std::size_t start = WideOffset(text, ToInt(*NativeArgument(result, 1)));
  std::size_t end = argc >= 2 ? WideOffset(text, ToInt(*NativeArgument(result, 2))) : text.size();
  SetObject(result, MakeString(start < end ? std::string_view(text).substr(start, end - start) : std::string_view()));
}

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }

// native_init(code): the receiver's body becomes one byte, the low 8 bits
// of the code.  A body it had already is freed, not lost.
void Init(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  ObjectInstance* self = AsObject(*result);
  if (!self) return;
  std::int32_t hint = -1;
  const std::int32_t slot = FindMember(ClassOf(self), NameTable::kBody, hint);
  if (slot < 0) throw ERuntimeError(MessageText(Msg::kNoStringBody));
  Value& body = self->member(slot);
  if (body.tag == Tag::kNative && VmHandles().Find<TfString>(body.payload)) VmHandles().Remove(body.payload);
  const char byte = static_cast<char>(ToInt(Arg(result, 1)) & 0xFF);
  body = Value::Native(VmHandles().AddOwned(std::make_unique<TfString>(std::string_view(&byte, 1))));
}

void FreeBody(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  HandleArgument<TfString>(Arg(result, 1));
  VmHandles().Remove(Arg(result, 1).payload);
}

void Strcat(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetObject(result, MakeString(ToText(*result) + ToText(Arg(result, 1))));
}

void CharAt(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const std::string text = ToText(*result);
  const std::int32_t at = ToInt(Arg(result, 1));
  if (at >= 0 && static_cast<std::size_t>(at) < text.size()) SetInt(result, static_cast<unsigned char>(text[at]));
}

void Length(Value* result, std::int32_t, std::int32_t) {
  SetInt(result, static_cast<std::int32_t>(ToText(*result).size()));
}

// The byte offset of a position, clipped to the text.
std::size_t Clip(std::int32_t position, std::size_t size) {
  return position < 0 ? 0 : std::min(static_cast<std::size_t>(position), size);
}

void Substring(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const std::string text = ToText(*result);
  const std::size_t start = Clip(ToInt(Arg(result, 1)), text.size());
  const std::size_t end = argc >= 2 ? Clip(ToInt(Arg(result, 2)), text.size()) : text.size();
  SetObject(result, MakeString(start < end ? std::string_view(text).substr(start, end - start) : std::string_view()));
}

// _n_split([separator [, limit]]): the parts become an Array made by the
// kernel's own class, which takes the cell list over.
void Split(Value* result, std::int32_t argc, std::int32_t) {
  const std::string text = ToText(*result);
  std::unique_ptr<TCellList> cells =
      SplitToCells(VmRegExp(), text, argc >= 1 ? &Arg(result, 1) : nullptr, argc >= 2 ? ToInt(Arg(result, 2)) : 0);
  const Handle list = VmHandles().AddOwned(std::move(cells));
  Value* arg = GlobalValueCell("$_1");
  if (arg) {
    SetNative(arg, list);
    if (RunStatement("$_2=new Array();$_2._setBody($_1);") == 0) {
      if (Value* made = GlobalValueCell("$_2")) {
        Assign(result, made);
        return;
      }
    }
  }
  // Nothing took the list over.
  VmHandles().Find<TCellList>(list)->Clear();
  VmHandles().Remove(list);
  throw ERuntimeError(MessageText(Msg::kSplitHasNoArray));
}

// The wide natives come first: StringWideNatives is their span.
constexpr std::string_view kString = "classes.lang.String";
constexpr NativeBinding kNatives[] = {
    {kString, "_n_wlength", WLength},       {kString, "_n_wsubstring", WSubstring},
    {kString, "_free_body", FreeBody},      {kString, "native_init", Init},
    {kString, "native_strcat", Strcat},     {kString, "native_substring", Substring},
    {kString, "native_length", Length},     {kString, "native_charAt", CharAt},
    {kString, "_n_split", Split},
};

}  // namespace

std::size_t WideOffset(std::string_view text, std::int32_t chars) {
  std::size_t at = 0;
  for (std::int32_t i = 0; i < chars && at < text.size(); ++i) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return std::min(at, text.size());
}

std::int32_t WideLength(std::string_view text) {
  std::int32_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return n;
}

std::span<const NativeBinding> StringNatives() { return kNatives; }
std::span<const NativeBinding> StringWideNatives() { return std::span(kNatives).first(2); }

}  // namespace zarvo
