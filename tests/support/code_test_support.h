#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bytecode/compiled_info.h"

namespace zarvo::test {

// The opcode and operand words of a block, for comparing whole blocks.
inline std::vector<std::int32_t> Words(const TCompiledInfo& block) {
  std::vector<std::int32_t> words;
  for (std::int32_t pos = 0; pos + 4 <= block.CodeLength(); pos += 4) words.push_back(block.WordAt(pos));
  return words;
}

// A block made of the given words, with no link records.
inline TCompiledInfo BlockOf(std::initializer_list<std::int32_t> words) {
  TCompiledInfo block;
  block.code.resize(words.size() * 4);
  std::int32_t pos = 0;
  for (std::int32_t w : words) {
    block.SetWordAt(pos, w);
    pos += 4;
  }
  return block;
}

}  // namespace zarvo::test
