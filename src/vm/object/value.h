#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "vm/object/handle_table.h"

namespace zarvo {

// The kind of a cell.  No other tag occurs; conversions treat any other
// byte like null.
enum class Tag : std::uint8_t {
  kNull = 0,
  kInt = 1,
  kFloat = 2,
  kObject = 3,   // payload: arena offset of an ObjectInstance (counted)
  kSlotRef = 4,  // payload: arena offset of another Value cell (not counted)
  kNative = 5,   // payload: handle of a host object (not counted)
};

// The virtual machine's cell: a tag byte, three unused zero bytes and a
// 32-bit payload.  Eight bytes wherever cells lie side by side (stacks,
// instances, array cells, instruction operands), copied by value.
struct Value {
  Tag tag = Tag::kNull;
  std::uint8_t unused[3] = {0, 0, 0};
  std::uint32_t payload = 0;

  static constexpr Value Null() { return {}; }
  static constexpr Value Int(std::int32_t i) { return Make(Tag::kInt, static_cast<std::uint32_t>(i)); }
  static constexpr Value Float(float f) { return Make(Tag::kFloat, std::bit_cast<std::uint32_t>(f)); }
  static constexpr Value Object(std::uint32_t offset) { return Make(Tag::kObject, offset); }
  static constexpr Value SlotRef(std::uint32_t offset) { return Make(Tag::kSlotRef, offset); }
  static constexpr Value Native(Handle h) { return Make(Tag::kNative, h); }

  // The two 32-bit words in memory order, as an instruction operand holds
  // a constant cell.
  constexpr std::uint32_t Word0() const {
    return static_cast<std::uint32_t>(tag) | std::uint32_t{unused[0]} << 8 | std::uint32_t{unused[1]} << 16 |
           std::uint32_t{unused[2]} << 24;
  }
  constexpr std::uint32_t Word1() const { return payload; }
  static constexpr Value FromWords(std::uint32_t w0, std::uint32_t w1) {
    Value v;
    v.tag = static_cast<Tag>(w0 & 0xFF);
    v.unused[0] = static_cast<std::uint8_t>(w0 >> 8);
    v.unused[1] = static_cast<std::uint8_t>(w0 >> 16);
    v.unused[2] = static_cast<std::uint8_t>(w0 >> 24);
    v.payload = w1;
    return v;
  }

  constexpr std::int32_t IntPayload() const { return static_cast<std::int32_t>(payload); }
  constexpr float FloatPayload() const { return std::bit_cast<float>(payload); }

  friend constexpr bool operator==(const Value& a, const Value& b) {
    return a.Word0() == b.Word0() && a.payload == b.payload;
  }

 private:
  static constexpr Value Make(Tag t, std::uint32_t p) {
    Value v;
    v.tag = t;
    v.payload = p;
    return v;
  }
};
static_assert(sizeof(Value) == 8 && alignof(Value) == 4);

class TRTTI;

// One script object: a single block of 12 + 8·n bytes in the VM arena,
// followed directly by its n member cells in the order of the class's
// member-name table.
struct ObjectInstance {
  std::int32_t refCount;  // -1 free, 0 unreferenced (reclaimable), n > 0 counted references
  std::int32_t mark;      // collector's visit count; 0 outside a collection
  Handle cls;             // handle of the class record

  Value* members() { return reinterpret_cast<Value*>(this + 1); }
  const Value* members() const { return reinterpret_cast<const Value*>(this + 1); }
  Value& member(std::int32_t k) { return members()[k]; }

  static constexpr std::uint32_t BlockSize(std::uint32_t member_count) { return 12 + 8 * member_count; }
};
static_assert(sizeof(ObjectInstance) == 12);

// Cell operations.  Every writer of a counted place (stack slot, member
// slot, array cell, global value) goes through these, so that an object
// value held there always owns exactly one reference.
// Only object values are counted, so the inline forms below settle every
// other cell without a call; the counting itself is out of line.
void AddRefObject(const Value& v);   // v holds an object
void ReleaseObject(const Value& v);  // v holds an object
void AssignCounted(Value* dst, const Value* src);  // src or dst holds an object

inline void AddRef(const Value& v) {
  if (v.tag == Tag::kObject) AddRefObject(v);
}
inline void Release(const Value& v) {
  if (v.tag == Tag::kObject) ReleaseObject(v);
}
inline void Assign(Value* dst, const Value* src) {
  if (src->tag != Tag::kObject && dst->tag != Tag::kObject) [[likely]] {
    *dst = *src;
    return;
  }
  AssignCounted(dst, src);
}
inline void SetNull(Value* dst) {
  Release(*dst);
  *dst = Value::Null();
}
inline void AssignOrNull(Value* dst, const Value* src) {  // src may be null
  if (src) {
    Assign(dst, src);
  } else {
    SetNull(dst);
  }
}
void SetInt(Value* dst, std::int32_t i);
void SetFloat(Value* dst, float f);
void SetObject(Value* dst, ObjectInstance* obj);
void SetNative(Value* dst, Handle h);
// Clears a counted cell while objects are being let go: an object whose
// block is free already has no reference left to give back.
void LetGo(Value* cell);

std::int32_t ToInt(const Value& v);
float ToFloat(const Value& v);
bool ToBool(const Value& v);

// The instance of an object value, or null for any other tag.  Raises the
// run-time error for an object payload that names no instance.
ObjectInstance* AsObject(const Value& v);
// The host object of a native handle when it is live and of type T, else
// null.
template <class T>
T* AsNative(const Value& v) {
  return v.tag == Tag::kNative ? VmHandles().Find<T>(v.payload) : nullptr;
}

std::string ToText(const Value& v);
std::string ToLiteral(const Value& v);
// The text form of a float: 15 significant digits of the single's exact
// value, no trailing zeros.
std::string FloatText(float f);

// The arena offset of an instance (what scripts see as its address) and the
// instance at an offset (null when the offset cannot hold one).
std::uint32_t OffsetOf(const ObjectInstance* obj);
ObjectInstance* InstanceAt(std::uint32_t offset);
// The cell a slot reference points at, or null when its offset is outside
// the VM's memory.
Value* CellAt(std::uint32_t offset);

}  // namespace zarvo
