/*
 * Provides String natives that count characters rather than bytes, where a byte in the tested
 * ranges starts a two-byte character; offsets and lengths walk the text from its start.
 */
#include "vm/string_natives.h"

#include <algorithm>
#include <string>

#include "vm/string_object.h"

namespace zarvo {
namespace {

bool StartsTwoByteCharacter(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

void WLength(Value* result, std::int32_t, std::int32_t) { SetInt(result, WideLength(ToText(*result))); }

void WSubstring(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  std::string text = ToText(*result);
  // Character positions become byte offsets: for "a" followed by one two-byte character, position
  // 2 gives byte 3.
  std::size_t start = WideOffset(text, ToInt(*NativeArgument(result, 1)));
  std::size_t end = argc >= 2 ? WideOffset(text, ToInt(*NativeArgument(result, 2))) : text.size();
  // A start at or past the end gives the empty string.
  SetObject(result, MakeString(start < end ? std::string_view(text).substr(start, end - start) : std::string_view()));
}

constexpr NativeBinding kNatives[] = {
    {"classes.lang.String", "_n_wlength", WLength},
    {"classes.lang.String", "_n_wsubstring", WSubstring},
};

}  // namespace

std::size_t WideOffset(std::string_view text, std::int32_t chars) {
  std::size_t at = 0;
  for (std::int32_t i = 0; i < chars && at < text.size(); ++i) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  // A lead byte as the last byte would step one past the end; the clamp stops there.
  return std::min(at, text.size());
}

std::int32_t WideLength(std::string_view text) {
  std::int32_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) {
    at += StartsTwoByteCharacter(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return n;
}

std::span<const NativeBinding> StringWideNatives() { return kNatives; }

}  // namespace zarvo
