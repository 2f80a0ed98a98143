#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bytecode/forwarding_code.h"
#include "bytecode/statement_shapes.h"

namespace zarvo {

// One link record: which instruction (by its opcode and first byte) refers to
// which named thing, so that the operand can be re-resolved after loading.
struct TCInfoElem {
  std::int32_t kind = 0;     // the opcode of the instruction it describes
  std::int32_t address = 0;  // byte offset of the instruction in the block
  std::string text;          // the name the operand stands for; empty for constants
};

// A finished code block: 32-bit little-endian words, ending with Op_Halt,
// with its link records in emission order.
struct TCompiledInfo {
  std::vector<TCInfoElem> info;
  std::vector<std::uint8_t> code;
  // What the interpreter may run as one step (FindStatementShapes); found
  // when the block first runs, never stored.
  StatementShapes shapes;
  // Whether the block only hands members and arguments on to a native
  // (FindForwardingCode); found on its first call, never stored.
  ForwardingCode forwarding;

  std::int32_t CodeLength() const { return static_cast<std::int32_t>(code.size()); }

  // Operand access by byte offset; the caller keeps pos + 4 inside the block.
  std::int32_t WordAt(std::int32_t pos) const { return ReadWord(code.data() + pos); }
  void SetWordAt(std::int32_t pos, std::int32_t word) { WriteWord(code.data() + pos, word); }

  // Words are stored little-endian, which is the host order on every machine
  // we build for; memcpy keeps unaligned or aliased access well defined.
  static std::int32_t ReadWord(const std::uint8_t* p) {
    std::int32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }
  static void WriteWord(std::uint8_t* p, std::int32_t w) { std::memcpy(p, &w, 4); }
};

static_assert(std::endian::native == std::endian::little,
              "code blocks and cache files are little-endian");

}  // namespace zarvo
