#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vm/natives/native_binding.h"

namespace zarvo {

// Characters of a Shift-JIS text as String's w-methods count them: a byte
// in 0x80 … 0x9F or 0xE0 … 0xFF starts a two-byte character, any other byte
// (half-width katakana included) is one character.
std::int32_t WideLength(std::string_view text);
// The byte offset after walking `chars` characters from the start, stopping
// at the end of the text.
std::size_t WideOffset(std::string_view text, std::int32_t chars);

// Every native of String.  The receiver is the String object; positions
// are 0-based.
std::span<const NativeBinding> StringNatives();
// Those that count characters: _n_wlength and _n_wsubstring.
std::span<const NativeBinding> StringWideNatives();

}  // namespace zarvo
