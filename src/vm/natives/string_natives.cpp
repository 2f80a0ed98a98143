/*
 * String natives. Each one reads its receiver through call.result and writes its result back into
 * it. The byte-based methods count bytes, while _n_wlength and _n_wsubstring count characters by
 * means of StartsTwoByteCharacter. Init and FreeBody manage a body that is a TfString handle held
 * in VmHandles. Split has SplitToCells build the cells, then runs a script statement so that a new
 * Array takes them over.
 */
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

// Half-width bytes 0xA0 through 0xDF fall outside both ranges, so each counts as one character.
bool StartsTwoByteCharacter(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

void WLength(NativeCall& call) { SetInt(call.result, WideLength(ToText(*call.result))); }

void WSubstring(NativeCall& call) {
  std::string text = ToText(*call.result);
  // Character positions are turned into byte offsets: for a two-byte character followed by "ab",
  // position 1 is byte offset 2.
  std::size_t start = WideOffset(text, ToInt(call.Arg(1)));
  // With no second argument the slice runs to the end, and a start at or after the end gives an
  // empty String instead of an error.
  std::size_t end = call.argc >= 2 ? WideOffset(text, ToInt(call.Arg(2))) : text.size();
  SetObject(call.result,
            MakeString(start < end ? std::string_view(text).substr(start, end - start) : std::string_view()));
}

// native_init(code): the receiver's body becomes one byte, the low 8 bits
// of the code.  A body it had already is freed, not lost.
void Init(NativeCall& call) {
  ObjectInstance* self = AsObject(*call.result);
  if (!self) return;
  std::int32_t hint = -1;
  const std::int32_t slot = FindMember(ClassOf(self), NameTable::kBody, hint);
  if (slot < 0) throw ERuntimeError(MessageText(Msg::kNoStringBody));
  Value& body = self->member(slot);
  // A body is removed only when it is a native handle that names a TfString; any other value in
  // the slot is simply overwritten.
  if (body.tag == Tag::kNative && VmHandles().Find<TfString>(body.payload)) VmHandles().Remove(body.payload);
  // Only the low 8 bits count: 321 (0x141) gives the byte 0x41.
  const char byte = static_cast<char>(ToInt(call.Arg(1)) & 0xFF);
  body = Value::Native(VmHandles().AddOwned(std::make_unique<TfString>(std::string_view(&byte, 1))));
}

void FreeBody(NativeCall& call) {
  HandleArgument<TfString>(call.Arg(1));
  VmHandles().Remove(call.Arg(1).payload);
}

void Strcat(NativeCall& call) {
  SetObject(call.result, MakeString(ToText(*call.result) + ToText(call.Arg(1))));
}

void CharAt(NativeCall& call) {
  const std::string text = ToText(*call.result);
  const std::int32_t at = ToInt(call.Arg(1));
  // An index outside the text leaves call.result as it was. The byte is read unsigned, so it is in
  // 0 through 255.
  if (at >= 0 && static_cast<std::size_t>(at) < text.size()) SetInt(call.result, static_cast<unsigned char>(text[at]));
}

void Length(NativeCall& call) {
  // This counts bytes, so a two-byte character counts 2, unlike _n_wlength.
  SetInt(call.result, static_cast<std::int32_t>(ToText(*call.result).size()));
}

// The byte offset of a position, clipped to the text.
std::size_t Clip(std::int32_t position, std::size_t size) {
  // Clip(-3, 5) is 0 and Clip(9, 5) is 5.
  return position < 0 ? 0 : std::min(static_cast<std::size_t>(position), size);
}

void Substring(NativeCall& call) {
  const std::string text = ToText(*call.result);
  const std::size_t start = Clip(ToInt(call.Arg(1)), text.size());
  const std::size_t end = call.argc >= 2 ? Clip(ToInt(call.Arg(2)), text.size()) : text.size();
  SetObject(call.result,
            MakeString(start < end ? std::string_view(text).substr(start, end - start) : std::string_view()));
}

// _n_split([separator [, limit]]): the parts become an Array made by the
// kernel's own class, which takes the cell list over.
void Split(NativeCall& call) {
  const std::string text = ToText(*call.result);
  std::unique_ptr<TCellList> cells =
      SplitToCells(VmRegExp(), text, call.argc >= 1 ? &call.Arg(1) : nullptr, call.argc >= 2 ? ToInt(call.Arg(2)) : 0);
  const Handle list = VmHandles().AddOwned(std::move(cells));
  // The globals $_1 and $_2 carry the handle into RunStatement and the new Array out of it, and a
  // return of 0 is taken as success.
  Value* arg = GlobalValueCell("$_1");
  if (arg) {
    SetNative(arg, list);
    if (RunStatement("$_2=new Array();$_2._setBody($_1);") == 0) {
      if (Value* made = GlobalValueCell("$_2")) {
        Assign(call.result, made);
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
    {kString, "_n_wlength", WLength},       {kString, "_n_wsubstring", WSubstring, 1},
    {kString, "_free_body", FreeBody, 1},      {kString, "native_init", Init, 1},
    {kString, "native_strcat", Strcat, 1},     {kString, "native_substring", Substring, 1},
    {kString, "native_length", Length},     {kString, "native_charAt", CharAt, 1},
    {kString, "_n_split", Split},
};

}  // namespace

std::size_t WideOffset(std::string_view text, std::int32_t chars) {
  std::size_t at = 0;
  // Once the end is reached the loop stops, however large chars is. A negative count gives 0, and
  // min clips a lead byte that sits last.
  for (std::int32_t i = 0; i < chars && at < text.size(); ++i) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return std::min(at, text.size());
}

std::int32_t WideLength(std::string_view text) {
  std::int32_t n = 0;
  // The bytes 0x41 0x82 0xA0 count as 2: one step of 1, then one step of 2.
  for (std::size_t at = 0; at < text.size(); ++n) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return n;
}

std::span<const NativeBinding> StringNatives() { return kNatives; }
std::span<const NativeBinding> StringWideNatives() { return std::span(kNatives).first(2); }

}  // namespace zarvo
