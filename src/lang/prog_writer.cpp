/*
 * Turns compiler calls into bytes: each Write method builds one instruction as 32-bit words and
 * passes them to Emit, which packs them with TCompiledInfo::WriteWord and hands them to
 * WriteBytes, which grows the buffer and copies at the current position. A method that names
 * something calls Record first, so its link record carries the instruction's start address. The
 * position and the length are kept apart, so back-patching can overwrite earlier bytes without
 * cutting the code short. Finish copies the bytes up to the length, and the records, into a new
 * block and resets the writer.
 */
#include "lang/prog_writer.h"

#include <algorithm>
#include <cstring>

#include "bytecode/code_error.h"
#include "bytecode/opcode.h"
#include "platform/message_catalogue.h"
#include "vm/object/name_table.h"

namespace zarvo {

// Zero-filled 256 bytes, the size capacity_ starts at.
TProgWriter::TProgWriter() : buffer_(new std::uint8_t[256]()) {}

void TProgWriter::WriteBytes(const std::uint8_t* bytes, std::int32_t n) {
  // Both counters grow on every call, even for n <= 0, since they are updated before the early
  // return.
  ++write_count_;
  byte_count_ += n;
  if (n <= 0) return;
  if (position_ + n > capacity_) {
    // Doubles until the write fits: with capacity 256, position 250 and n 12, 262 > 256 gives 512;
    // the 16 is used only when capacity is 0.
    std::int32_t grown = capacity_ > 0 ? capacity_ * 2 : 16;
    while (grown < position_ + n) grown *= 2;
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[grown]());
    // Copies up to length_, not position_, so bytes past a back-patch position survive the growth.
    std::memcpy(bigger.get(), buffer_.get(), static_cast<std::size_t>(length_));
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  std::memcpy(buffer_.get() + position_, bytes, static_cast<std::size_t>(n));
  position_ += n;
  // The length only grows: overwriting below the end leaves it unchanged.
  length_ = std::max(length_, position_);
}

void TProgWriter::Emit(std::initializer_list<std::int32_t> words) {
  // Room for four words, the most any call here emits (WriteDCall).
  std::uint8_t bytes[16];
  std::int32_t n = 0;
  for (std::int32_t w : words) {
    TCompiledInfo::WriteWord(bytes + n, w);
    n += 4;
  }
  WriteBytes(bytes, n);
}

void TProgWriter::Record(std::int32_t kind, std::string_view text) {
  // Taken before Emit, so the record's address is the instruction's first byte.
  info_.push_back(TCInfoElem{kind, position_, std::string(text)});
}

void TProgWriter::WritePop() { Emit({Op_Pop}); }

void TProgWriter::WritePushInt(std::int32_t i) { WritePush(Value::Int(i), ""); }

void TProgWriter::WritePushFloat(float f) { WritePush(Value::Float(f), ""); }

void TProgWriter::WritePush(const Value& v, std::string_view name) {
  // Checked before Record and Emit, so nothing is written when it throws.
  if (v.tag == Tag::kObject) throw ECodeError(MessageText(Msg::kWritePushError));
  Record(Op_Push, name);
  Emit({Op_Push, static_cast<std::int32_t>(v.Word0()), static_cast<std::int32_t>(v.Word1())});
}

void TProgWriter::WritePushString(std::string_view text) {
  const std::int32_t area = PushStringTextArea(text.size());
  Emit({Op_PushString, area});
  // The text is copied into a zeroed vector of the area's size, so any bytes past the text are
  // zero.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(area), 0);
  std::memcpy(bytes.data(), text.data(), text.size());
  WriteBytes(bytes.data(), area);
}

void TProgWriter::WritePushThis() { Emit({Op_PushThis}); }

void TProgWriter::WriteSMemberValPtr(std::int32_t index, std::string_view name) {
  Record(Op_SMemberValPtr, name);
  Emit({Op_SMemberValPtr, index});
}

void TProgWriter::WriteDMemberValPtr(std::string_view name) {
  Record(Op_DMemberValPtr, name);
  Emit({Op_DMemberValPtr, Names().NameId(name), 0});
}

void TProgWriter::WriteLocalValPtr(std::int32_t index) { Emit({Op_LocalValPtr, index}); }

void TProgWriter::WriteArgValPtr(std::int32_t index) { Emit({Op_ArgValPtr, index}); }

void TProgWriter::WriteDCall(std::string_view name, std::int32_t argc) {
  Record(Op_DCall, name);
  Emit({Op_DCall, argc, Names().NameId(name), 0});
}

void TProgWriter::WriteSCall(std::int32_t method_index, std::int32_t argc, std::string_view name) {
  Record(Op_SCall, name);
  Emit({Op_SCall, argc, method_index});
}

void TProgWriter::WriteSuperCall(Handle function, std::int32_t argc, std::string_view name) {
  Record(Op_SuperCall, name);
  Emit({Op_SuperCall, argc, static_cast<std::int32_t>(function)});
}

void TProgWriter::WriteNativeCall(Handle function, std::int32_t argc, std::string_view name) {
  Record(Op_NativeCall, name);
  Emit({Op_NativeCall, argc, static_cast<std::int32_t>(function)});
}

void TProgWriter::WriteConstructor(Handle cls, std::string_view class_path, std::int32_t argc) {
  Record(Op_Constructor, class_path);
  Emit({Op_Constructor, argc, static_cast<std::int32_t>(cls)});
}

void TProgWriter::WriteIs(Handle cls, std::string_view class_path) {
  Record(Op_Is, class_path);
  Emit({Op_Is, static_cast<std::int32_t>(cls)});
}

void TProgWriter::WriteOperator(std::string_view op) {
  if (op.empty()) return;
  // Only the first byte and whether there is more than one pick the code: "+" gives Op_Add and
  // "+=" Op_AddSubst, "=" Op_Subst and "==" Op_EQ, while "!=" gives Op_NEQ at any length.
  const bool single = op.size() == 1;
  std::int32_t code = -1;
  switch (op[0]) {
    case '!': code = Op_NEQ; break;
    case '%': code = Op_Mod; break;
    case '&': code = Op_And; break;
    case '*': code = Op_Mul; break;
    case '+': code = single ? Op_Add : Op_AddSubst; break;
    case '-': code = single ? Op_Sub : Op_SubSubst; break;
    case '/': code = Op_Div; break;
    case '<': code = single ? Op_LT : Op_LTE; break;
    case '=': code = single ? Op_Subst : Op_EQ; break;
    case '>': code = single ? Op_GT : Op_GTE; break;
    case '|': code = Op_Or; break;
    default: return;  // the compiler passes no other operator
  }
  Emit({code});
}

void TProgWriter::WriteNot() { Emit({Op_Not}); }
void TProgWriter::WriteNeg() { Emit({Op_Neg}); }
void TProgWriter::WriteDeref() { Emit({Op_Deref}); }
void TProgWriter::WriteRet() { Emit({Op_Ret}); }
void TProgWriter::WriteHalt() { Emit({Op_Halt}); }
void TProgWriter::WriteInitForIn() { Emit({Op_InitForIn}); }
void TProgWriter::WriteClearForIn() { Emit({Op_ClearForIn}); }
void TProgWriter::WriteJump(std::int32_t offset) { Emit({Op_Jump, offset}); }
void TProgWriter::WriteJumpZero(std::int32_t offset) { Emit({Op_JumpZero, offset}); }
void TProgWriter::WriteJumpAnd(std::int32_t offset) { Emit({Op_Jump_And, offset}); }
void TProgWriter::WriteJumpOr(std::int32_t offset) { Emit({Op_Jump_Or, offset}); }
void TProgWriter::WriteDoForIn(std::int32_t offset) { Emit({Op_DoForIn, offset}); }

void TProgWriter::WritePoint(std::string_view class_path, std::int32_t source_offset) {
  // No bytes are written; the record's text is the path, a comma and the decimal offset, for
  // example "a.b,42".
  Record(Op_Point, std::string(class_path) + "," + std::to_string(source_offset));
}

std::unique_ptr<TCompiledInfo> TProgWriter::Finish() {
  auto block = std::make_unique<TCompiledInfo>();
  // Exactly length_ bytes, so unused capacity and any position below the end are not carried over.
  block->code.assign(buffer_.get(), buffer_.get() + length_);
  block->info = std::move(info_);
  info_.clear();
  // Back to the constructor's state; byte_count_ and write_count_ are not reset, so they add up
  // across blocks.
  buffer_.reset(new std::uint8_t[256]());
  capacity_ = 256;
  position_ = length_ = 0;
  return block;
}

}  // namespace zarvo
