#include "vm/object/string_object.h"

#include <memory>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/core_classes.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

// The slot of "_body" in instances of the String class, or -1 when the
// class has no such member inside its instances.
std::int32_t BodySlot(const TRTTI* cls) {
  std::int32_t slot = FindMember(cls, NameTable::kBody, StringBodyHint());
  return cls->instanceSize < 0 || slot < (cls->instanceSize - 12) / 8 ? slot : -1;
}

}  // namespace

TfString::TfString(std::string_view first, std::string_view second) : charged_(first.size() + second.size()) {
  VmArena().Charge(charged_);
  try {
    text.reserve(charged_);
    text.append(first).append(second);
  } catch (...) {
    VmArena().Release(charged_);
    throw;
  }
}

TfString::TfString(std::string_view t) : TfString(t, {}) {}

TfString::~TfString() { VmArena().Release(charged_); }

ObjectInstance* MakeString(std::string_view text) { return MakeJoinedString(text, {}); }

ObjectInstance* MakeJoinedString(std::string_view first, std::string_view second) {
  // length() and every index a script sees are 32-bit: a longer text would
  // report a negative length.
  if (first.size() > kMaxStringBytes || second.size() > kMaxStringBytes - first.size()) {
    throw ERuntimeError(MessageText(Msg::kStringTooLong));
  }
  TRTTI* cls = Core().string;
  if (!cls) throw ERuntimeError(MessageText(Msg::kNoStringClass));
  std::int32_t slot = BodySlot(cls);
  if (slot < 0) throw ERuntimeError(MessageText(Msg::kNoStringBody));
  // The body first: when the memory limit refuses it, no instance is left
  // behind with a refCount of 0.
  auto body = std::make_unique<TfString>(first, second);
  ObjectInstance* obj = NewInstance(cls);
  obj->member(slot) = Value::Native(VmHandles().AddOwned(std::move(body)));
  return obj;
}

std::string_view TextView(const Value& v, std::string& scratch) {
  if (v.tag == Tag::kObject) {
    if (const ObjectInstance* obj = InstanceAt(v.payload)) {
      if (const std::string* text = StringTextOf(obj)) return *text;
    }
  }
  scratch = ToText(v);
  return scratch;
}

void FreeStringBody(ObjectInstance* obj) {
  TRTTI* cls = Core().string;
  if (!cls || obj->cls != cls->handle()) return;
  std::int32_t slot = BodySlot(cls);
  if (slot < 0) return;
  Value& body = obj->member(slot);
  if (body.tag == Tag::kNative && VmHandles().KindOf(body.payload) == HostKind::kStringBody) {
    VmHandles().Remove(body.payload);
  }
}

const std::string* StringTextOf(const ObjectInstance* obj) {
  static const std::string kEmpty;
  TRTTI* cls = Core().string;
  if (!cls || obj->cls != cls->handle()) return nullptr;
  std::int32_t slot = BodySlot(cls);
  if (slot < 0) return &kEmpty;
  const TfString* body = VmHandles().Find<TfString>(obj->members()[slot].payload);
  if (!body || obj->members()[slot].tag != Tag::kNative) return &kEmpty;
  return &body->text;
}

}  // namespace zarvo
