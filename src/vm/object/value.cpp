#include "vm/object/value.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/arena.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

[[noreturn]] void ThrowNoInstance(const Value& v) { throw ERuntimeError(MessageText(Msg::kNoSuchObject, {ToText(v)})); }

ObjectInstance* CheckedInstance(const Value& v) {
  ObjectInstance* obj = InstanceAt(v.payload);
  if (!obj) ThrowNoInstance(v);
  return obj;
}

// Slot references can chain (a cell may hold a reference to another), and
// a chain can loop back on itself; its text stops at this depth.
constexpr int kMaxRefDepth = 16;

std::string TextAtDepth(const Value& v, int depth) {
  switch (v.tag) {
    case Tag::kInt:
      return std::to_string(v.IntPayload());
    case Tag::kFloat:
      return FloatText(v.FloatPayload());
    case Tag::kObject: {
      const ObjectInstance* obj = InstanceAt(v.payload);
      if (!obj) return "?@" + std::to_string(v.payload);
      if (const std::string* text = StringTextOf(obj)) return *text;
      return VmHandles().Get<TRTTI>(obj->cls)->ClassName() + "@" + std::to_string(v.payload);
    }
    case Tag::kSlotRef: {
      if (depth >= kMaxRefDepth) return "[...]";
      const Value* target = CellAt(v.payload);
      return "[" + TextAtDepth(target ? *target : Value::Null(), depth + 1) + "]";
    }
    case Tag::kNative:
      return std::string(HostTypeName(VmHandles().KindOf(v.payload)));
    case Tag::kNull:
    default:
      return "null";
  }
}

// A CP932 lead byte, as the string-literal reader recognises one.
bool IsLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The text as a string literal that reads back as the same bytes.
std::string QuoteLiteral(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::uint32_t OffsetOf(const ObjectInstance* obj) { return VmArena().OffsetOf(obj); }

ObjectInstance* InstanceAt(std::uint32_t offset) { return FindInstance(offset); }

Value* CellAt(std::uint32_t offset) {
  const Arena& arena = VmArena();
  return arena.Holds(offset, sizeof(Value)) ? arena.At<Value>(offset) : nullptr;
}

void AddRefObject(const Value& v) { ++CheckedInstance(v)->refCount; }

void ReleaseObject(const Value& v) {
  ObjectInstance* obj = CheckedInstance(v);
  if (--obj->refCount > 0) return;
  if (obj->refCount < 0) {
    // The count stays as it was: an unreferenced instance must still be
    // destroyed when its block is taken again, and a free block stays free.
    ++obj->refCount;
    throw ERuntimeError(MessageText(Msg::kNegativeCount, {ToText(v)}));
  }
  NoteFreeBlock(VmHandles().Find<TRTTI>(obj->cls), obj);
}

void LetGo(Value* cell) {
  if (const ObjectInstance* held = cell->tag == Tag::kObject ? InstanceAt(cell->payload) : nullptr;
      held && held->refCount == -1) {
    *cell = Value::Null();
    return;
  }
  SetNull(cell);
}

void SetInt(Value* dst, std::int32_t i) {
  Release(*dst);
  *dst = Value::Int(i);
}

void SetFloat(Value* dst, float f) {
  Release(*dst);
  *dst = Value::Float(f);
}

void SetObject(Value* dst, ObjectInstance* obj) {
  Release(*dst);
  *dst = Value::Object(OffsetOf(obj));
  ++obj->refCount;
}

void SetNative(Value* dst, Handle h) {
  Release(*dst);
  *dst = Value::Native(h);
}

void AssignCounted(Value* dst, const Value* src) {
  // Copy first: src may be dst itself, or a cell the release below reads.
  Value copy = *src;
  AddRef(copy);
  try {
    Release(*dst);
  } catch (...) {
    Release(copy);
    throw;
  }
  *dst = copy;
}

std::int32_t ToInt(const Value& v) {
  switch (v.tag) {
    case Tag::kInt:
      return v.IntPayload();
    case Tag::kFloat: {
      // Truncation toward zero; out of range saturates and NaN gives 0,
      // where a bare conversion would be undefined.
      float f = v.FloatPayload();
      if (std::isnan(f)) return 0;
      if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
      if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
      return static_cast<std::int32_t>(f);
    }
    case Tag::kObject:
      return 1;
    default:
      return 0;
  }
}

float ToFloat(const Value& v) {
  switch (v.tag) {
    case Tag::kInt: return static_cast<float>(v.IntPayload());
    case Tag::kFloat: return v.FloatPayload();
    default: return 0.0f;
  }
}

bool ToBool(const Value& v) {
  switch (v.tag) {
    case Tag::kInt: return v.payload != 0;
    case Tag::kFloat: return v.FloatPayload() != 0.0f;
    case Tag::kObject:
    case Tag::kNative: return true;
    default: return false;
  }
}

ObjectInstance* AsObject(const Value& v) { return v.tag == Tag::kObject ? CheckedInstance(v) : nullptr; }

std::string FloatText(float f) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(f));
  return buf;
}

std::string ToText(const Value& v) { return TextAtDepth(v, 0); }

std::string ToLiteral(const Value& v) {
  if (v.tag == Tag::kObject) {
    if (const ObjectInstance* obj = InstanceAt(v.payload)) {
      if (const std::string* text = StringTextOf(obj)) return QuoteLiteral(*text);
      return "objectFromID(" + std::to_string(v.payload) + ")";
    }
  }
  return ToText(v);
}

}  // namespace zarvo
