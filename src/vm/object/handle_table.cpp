#include "vm/object/handle_table.h"

#include <array>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/arena.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(HostKind::kCount)> kTypeNames = {
    "(free)", "TRTTI", "TFunction", "TfString", "TCellList", "THashTable",
    "TProcess", "TFileStream", "TSGML", "TBRegExp", "TResource", "TObject", "TPanel",
};

}  // namespace

std::string_view HostTypeName(HostKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < kTypeNames.size() ? kTypeNames[i] : kTypeNames[0];
}

HandleTable::HandleTable() { Reset(); }

HandleTable::~HandleTable() { Reset(); }

Handle HandleTable::Add(HostKind kind, void* object) { return AddEntry(kind, object, nullptr); }

Handle HandleTable::AddEntry(HostKind kind, void* object, Deleter deleter) {
  std::uint32_t index;
  // The table grows (up to its index space) rather than reuse an index
  // retired recently: a slot reused at once would let a stale handle wrap
  // round to its generation after 256 cycles.
  bool grow = free_.size() < kReuseDistance && entries_.size() <= kIndexMask;
  if (!grow && !free_.empty()) {
    index = free_.front();
    free_.pop_front();
  } else {
    if (entries_.size() > kIndexMask) {
      if (deleter) deleter(object);
      throw ERuntimeError(MessageText(Msg::kOutOfHandles));
    }
    index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{nullptr, KeyOf(HostKind::kFree, index), nullptr});
    count_ = static_cast<std::uint32_t>(entries_.size());
  }
  Entry& e = entries_[index];
  const Handle h = e.handle();
  e.object = object;
  e.key = KeyOf(kind, h);
  e.deleter = deleter;
  ++live_;
  return h;
}

void HandleTable::Remove(Handle h) {
  if (KindOf(h) == HostKind::kFree) return;
  std::uint32_t index = h & kIndexMask;
  Entry e = entries_[index];
  const Handle next = index | ((h >> kIndexBits) + 1) << kIndexBits;  // the generation wraps round
  entries_[index] = Entry{nullptr, KeyOf(HostKind::kFree, next), nullptr};
  free_.push_back(index);
  --live_;
  // Deleted last: a destructor may itself retire further handles.
  if (e.deleter) e.deleter(e.object);
}

void HandleTable::InvalidHandle(HostKind kind) {
  throw ERuntimeError(MessageText(Msg::kInvalidHandle, {HostTypeName(kind)}));
}

HostKind HandleTable::KindOf(Handle h) const {
  std::uint32_t index = h & kIndexMask;
  if (index >= entries_.size()) return HostKind::kFree;
  const Entry& e = entries_[index];
  return e.handle() == h ? e.kind() : HostKind::kFree;
}

void HandleTable::Reset() {
  // Owned objects may retire other handles while they are deleted.
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    if (entries_[i].kind() != HostKind::kFree) Remove(entries_[i].handle());
  }
  entries_.assign(1, Entry{});  // index 0 is never handed out
  count_ = 1;
  free_.clear();
  live_ = 0;
}

}  // namespace zarvo
