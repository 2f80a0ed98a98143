#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytecode/compiled_info.h"
#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// The code buffer the compiler writes one block into, instruction by
// instruction.  Instructions that refer to something by name are preceded by
// a link record (same address) so that a block loaded from a compiled-class
// file can be re-linked.  Writing below the current length overwrites, which
// is how forward jumps are back-patched: remember GetPos, write the jump with
// offset 0, later SetPos there, write it again with the real offset, SeekEnd.
class TProgWriter {
 public:
  TProgWriter();

  void WritePop();
  void WritePushInt(std::int32_t i);
  void WritePushFloat(float f);
  // A constant cell; `name` is the global whose slot a slot reference
  // names, empty for plain constants.  An object value raises
  // "WritePush Error": code never holds a counted reference.
  void WritePush(const Value& v, std::string_view name);
  void WritePushString(std::string_view text);
  void WritePushThis();
  void WriteSMemberValPtr(std::int32_t index, std::string_view name);
  void WriteDMemberValPtr(std::string_view name);
  void WriteLocalValPtr(std::int32_t index);
  void WriteArgValPtr(std::int32_t index);
  void WriteDCall(std::string_view name, std::int32_t argc);
  void WriteSCall(std::int32_t method_index, std::int32_t argc, std::string_view name);
  // Functions and class records are named in code by their handles.
  void WriteSuperCall(Handle function, std::int32_t argc, std::string_view name);
  void WriteNativeCall(Handle function, std::int32_t argc, std::string_view name);
  void WriteConstructor(Handle cls, std::string_view class_path, std::int32_t argc);
  void WriteIs(Handle cls, std::string_view class_path);
  // One of the binary operators' source texts ("+", "-=", "==", ...).
  void WriteOperator(std::string_view op);
  void WriteNot();
  void WriteNeg();
  void WriteDeref();
  void WriteRet();
  void WriteHalt();
  void WriteInitForIn();
  void WriteClearForIn();
  void WriteJump(std::int32_t offset);
  void WriteJumpZero(std::int32_t offset);
  void WriteJumpAnd(std::int32_t offset);
  void WriteJumpOr(std::int32_t offset);
  void WriteDoForIn(std::int32_t offset);
  // A source position: a link record only, no code.
  void WritePoint(std::string_view class_path, std::int32_t source_offset);

  std::int32_t GetPos() const { return position_; }
  void SetPos(std::int32_t pos) { position_ = pos; }
  void SeekEnd() { position_ = length_; }

  // Hands the code (exactly length bytes) and the link records over to a
  // new block; the writer is left empty.
  std::unique_ptr<TCompiledInfo> Finish();

  std::int32_t capacity() const { return capacity_; }
  std::int32_t length() const { return length_; }
  std::int32_t byte_count() const { return byte_count_; }
  std::int32_t write_count() const { return write_count_; }

 private:
  void Record(std::int32_t kind, std::string_view text);
  void Emit(std::initializer_list<std::int32_t> words);
  void WriteBytes(const std::uint8_t* bytes, std::int32_t n);

  std::int32_t capacity_ = 256;
  std::int32_t position_ = 0;
  std::int32_t length_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int32_t byte_count_ = 0;
  std::int32_t write_count_ = 0;
  std::vector<TCInfoElem> info_;
};

}  // namespace zarvo
