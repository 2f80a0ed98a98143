#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace zarvo {

// How an instruction's operand words are laid out after its opcode word.
// Everything that reads operands (fusion, listing, validation of loaded code,
// relinking, the interpreter's dispatch) is driven by this one description.
enum class OperandLayout : std::uint8_t {
  kNone,          // no operands
  kValue,         // +4..+11 an 8-byte value record (tag, 3 zero bytes, payload)
  kText,          // +4 L, +8 L bytes: text, NUL, zero padding
  kIndex,         // +4 a member, local or argument index
  kFusedIndex,    // +4 the former second opcode, +8 a member index
  kName,          // +4 name id, +8 lookup hint
  kNameNumber,    // as kName, listed as the name id in decimal
  kArgcName,      // +4 argc, +8 name id, +12 lookup hint
  kArgcIndex,     // +4 argc, +8 method index
  kArgcFunction,  // +4 argc, +8 function handle
  kArgcClass,     // +4 argc, +8 class record handle
  kClass,         // +4 class record handle
  kJump,          // +4 signed byte offset from the instruction's first byte
  kPoint,         // +4 class record handle, +8 source offset, +12 zero
};

// The instruction set: number, name, listing text, length in bytes (for
// Op_PushString the fixed part; its text follows), operand layout.
// Opcodes 8-13 are only made by fusing a pair in place; 47 only ever lives in
// link records.
#define ZARVO_OPCODES(X)                                                         \
  X(0, Pop, "Pop", 4, kNone)                                                     \
  X(1, Push, "Push ", 12, kValue)                                                \
  X(2, PushString, "PushString ", 8, kText)                                      \
  X(3, PushThis, "PushThis", 4, kNone)                                           \
  X(4, SMemberValPtr, "SMemberValPtr ", 8, kIndex)                               \
  X(5, DMemberValPtr, "DMemberValPtr ", 12, kName)                               \
  X(6, LocalValPtr, "LocalValPtr ", 8, kIndex)                                   \
  X(7, ArgValPtr, "ArgValPtr ", 8, kIndex)                                       \
  X(8, PushThis_SMemberValPtr, "PushThis_SMemberValPtr ", 12, kFusedIndex)       \
  X(9, PushThis_SMemberValPtr_Deref, "PushThis_SMemberValPtr ", 16, kFusedIndex) \
  X(10, DMemberValPtr_Deref, "DMemberValPtr_Deref ", 16, kNameNumber)            \
  X(11, LocalValPtr_Deref, "LocalValPtr_Deref ", 12, kIndex)                     \
  X(12, ArgValPtr_Deref, "ArgValPtr_Deref ", 12, kIndex)                         \
  X(13, Push_Deref, "Push ", 16, kValue)                                         \
  X(14, DCall, "DCall ", 16, kArgcName)                                          \
  X(15, SCall, "SCall ", 12, kArgcIndex)                                         \
  X(16, SuperCall, "SuperCall ", 12, kArgcFunction)                              \
  X(17, NativeCall, "NativeCall ", 12, kArgcFunction)                            \
  X(18, Constructor, "Constructor ", 12, kArgcClass)                             \
  X(19, Add, "Add", 4, kNone)                                                    \
  X(20, Sub, "Sub", 4, kNone)                                                    \
  X(21, Mul, "Mul", 4, kNone)                                                    \
  X(22, Div, "Div", 4, kNone)                                                    \
  X(23, Mod, "Mod", 4, kNone)                                                    \
  X(24, GT, "GT", 4, kNone)                                                      \
  X(25, GTE, "GTE", 4, kNone)                                                    \
  X(26, LT, "LT", 4, kNone)                                                      \
  X(27, LTE, "LTE", 4, kNone)                                                    \
  X(28, EQ, "EQ", 4, kNone)                                                      \
  X(29, NEQ, "NEQ", 4, kNone)                                                    \
  X(30, And, "And", 4, kNone)                                                    \
  X(31, Or, "Or", 4, kNone)                                                      \
  X(32, Is, "Is ", 8, kClass)                                                    \
  X(33, Not, "Not", 4, kNone)                                                    \
  X(34, Neg, "Neg", 4, kNone)                                                    \
  X(35, Subst, "Subst", 4, kNone)                                                \
  X(36, AddSubst, "AddSubst", 4, kNone)                                          \
  X(37, SubSubst, "SubSubst", 4, kNone)                                          \
  X(38, Deref, "Deref", 4, kNone)                                                \
  X(39, Jump, "Jump", 8, kJump)                                                  \
  X(40, JumpZero, "JumpZero", 8, kJump)                                          \
  X(41, Jump_And, "Jump_And", 8, kJump)                                          \
  X(42, Jump_Or, "Jump_Or", 8, kJump)                                            \
  X(43, Ret, "Ret", 4, kNone)                                                    \
  X(44, InitForIn, "InitForin", 4, kNone)                                        \
  X(45, DoForIn, "DoForin", 8, kJump)                                            \
  X(46, ClearForIn, "ClearForin", 4, kNone)                                      \
  X(47, Point, "Point ", 16, kPoint)                                             \
  X(48, Halt, "", 4, kNone)

enum Opcode : std::int32_t {
#define ZARVO_OPCODE_ENUM(num, name, text, len, layout) Op_##name = num,
  ZARVO_OPCODES(ZARVO_OPCODE_ENUM)
#undef ZARVO_OPCODE_ENUM
};

inline constexpr int kOpcodeCount = 49;

// The table lists every opcode once, numbered 0 .. kOpcodeCount - 1 in order,
// so an opcode indexes its own row.
namespace opcode_check {
#define ZARVO_OPCODE_NUMBER(num, name, text, len, layout) num,
inline constexpr int kNumbers[] = {ZARVO_OPCODES(ZARVO_OPCODE_NUMBER)};
#undef ZARVO_OPCODE_NUMBER
constexpr bool NumberedInOrder() {
  for (int i = 0; i < static_cast<int>(std::size(kNumbers)); ++i)
    if (kNumbers[i] != i) return false;
  return true;
}
static_assert(std::size(kNumbers) == kOpcodeCount, "kOpcodeCount differs from the opcode table");
static_assert(NumberedInOrder(), "the opcode table must number its rows 0, 1, 2, ... in order");
}  // namespace opcode_check

struct OpcodeInfo {
  std::string_view name;          // "Op_Push"
  std::string_view listing;       // what the listing writes before the operands
  std::int32_t length;            // bytes, operands included (fixed part for Op_PushString)
  OperandLayout layout;
};

inline constexpr OpcodeInfo kOpcodeTable[kOpcodeCount] = {
#define ZARVO_OPCODE_INFO(num, name, text, len, layout) \
  {"Op_" #name, text, len, OperandLayout::layout},
    ZARVO_OPCODES(ZARVO_OPCODE_INFO)
#undef ZARVO_OPCODE_INFO
};

constexpr bool IsOpcode(std::int32_t word) { return word >= 0 && word < kOpcodeCount; }

// The Op_ name of an opcode, "Invalid Code" for any other number.
std::string_view OpName(std::int32_t opcode);

// The length L of the text area of Op_PushString for a text of n bytes: the
// text and its NUL rounded up to whole words.
constexpr std::int32_t PushStringTextArea(std::size_t n) {
  return static_cast<std::int32_t>((n + 4) & ~std::size_t{3});
}

}  // namespace zarvo
