#include "vm/object/hashtable.h"

#include <algorithm>
#include <bit>
#include <new>
#include <functional>

#include "platform/zeroed_block.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

constexpr std::uint32_t kMultiplier = 48828125;

}  // namespace

std::uint32_t TAbstractHashtable::IdentityHash(const Value& key) {
  std::uint32_t tag = static_cast<std::uint8_t>(key.tag);
  return ((tag * 70009u + key.payload * 7000009u) * kMultiplier) & kHashMask;
}

std::uint32_t THashtable::Hash(const Value& key) const {
  const std::string* text = KeyText(key);
  if (!text) return IdentityHash(key);
  std::uint32_t h = 0;
  for (unsigned char c : *text) h = (h + c * 70009u * kMultiplier) & kHashMask;
  return h;
}

const std::string* THashtable::KeyText(const Value& key) const {
  return key.tag == Tag::kObject ? StringTextOf(AsObject(key)) : nullptr;
}

namespace {

// The index hash of a String key's text.
std::uint32_t TextIndexHash(const std::string& text) {
  const std::uint64_t h = std::hash<std::string>{}(text);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

// Inline: put and get spend most of their time here.  The two kinds of key
// equality are two loops, so the common one (by identity) tests nothing
// else per slot.
template <bool kByText>
[[gnu::always_inline]] inline std::size_t TAbstractHashtable::Probe(const Value& key, const std::string* text,
                                                                    std::uint32_t hash) const {
  const std::size_t mask = indexSize_ - 1;
  for (std::size_t i = hash >> indexShift_;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.entry == 0) return i;
    if (slot.hash != hash) continue;
    const Value& other = EntryAt(slot.entry).key;
    if constexpr (kByText) {
      const std::string* other_text = KeyText(other);
      if (other_text && *other_text == *text) return i;
    } else if (other.payload == key.payload && other.tag == key.tag) {
      return i;
    }
  }
}

[[gnu::always_inline]] inline std::size_t TAbstractHashtable::SlotOf(const Value& key, std::uint32_t& hash) const {
  if (const std::string* text = TextOf(key)) [[unlikely]] {
    hash = TextIndexHash(*text);
    return Probe<true>(key, text, hash);
  }
  hash = IdentityIndexHash(key);
  return Probe<false>(key, nullptr, hash);
}

void TAbstractHashtable::FreeSlots::operator()(Slot* slots) const { FreeZeroed(slots, bytes); }

void TAbstractHashtable::GrowIndex() {
  const std::size_t size = std::max<std::size_t>(16, indexSize_ * 2);
  const std::size_t bytes = size * sizeof(Slot);
  std::unique_ptr<Slot[], FreeSlots> index(static_cast<Slot*>(AllocateZeroed(bytes)), FreeSlots{bytes});
  if (!index) throw std::bad_alloc();
  // From the old index's slots, which hold each entry's hash: the entries
  // themselves need not be read.
  const std::size_t mask = size - 1;
  const auto shift = static_cast<unsigned>(32 - std::countr_zero(size));
  for (std::size_t k = 0; k < indexSize_; ++k) {
    const Slot slot = index_[k];
    if (slot.entry == 0) continue;
    std::size_t i = slot.hash >> shift;
    while (index[i].entry != 0) i = (i + 1) & mask;
    index[i] = slot;
  }
  index_ = std::move(index);
  indexSize_ = size;
  indexShift_ = shift;
}

void TAbstractHashtable::Put(const Value& key, const Value& value) {
  if ((std::size_t{count_} + 1) * 2 > indexSize_) GrowIndex();
  std::uint32_t hash;
  Slot& slot = index_[SlotOf(key, hash)];
  if (slot.entry != 0) {
    Entry& entry = EntryAt(slot.entry);
    // Assigned in this order so that a key that is also the value, or the
    // entry's own old key, stays alive throughout.
    Assign(&entry.key, &key);
    Assign(&entry.value, &value);
    return;
  }
  // A new entry, at the end of its bucket.
  const int bucket = BucketOf(BucketHash(key));
  if (count_ == capacity_) MakeRoom();
  // It holds a reference to each object from the start.
  AddRef(key);
  try {
    AddRef(value);
  } catch (...) {
    Release(key);
    throw;
  }
  const Link n = ++count_;
  EntryAt(n) = Entry{key, value, 0};
  if (last_[bucket] != 0) {
    EntryAt(last_[bucket]).next = n;
  } else {
    first_[bucket] = n;
  }
  last_[bucket] = n;
  slot = Slot{n, hash};
}

void TAbstractHashtable::MakeRoom() {
  if (count_ >= kChunk) {
    chunks_.push_back(std::make_unique<Entry[]>(kChunk));
    capacity_ += kChunk;
    return;
  }
  const std::uint32_t capacity = std::clamp<std::uint32_t>(count_ * 2, 4, kChunk);
  auto first = std::make_unique<Entry[]>(capacity);
  if (count_ != 0) std::copy(chunks_[0].get(), chunks_[0].get() + count_, first.get());
  if (chunks_.empty()) chunks_.emplace_back();
  chunks_[0] = std::move(first);
  capacity_ = capacity;
}

const Value* TAbstractHashtable::Get(const Value& key) const {
  if (indexSize_ == 0) return nullptr;
  std::uint32_t hash;
  const Link entry = index_[SlotOf(key, hash)].entry;
  return entry ? &EntryAt(entry).value : nullptr;
}

void TAbstractHashtable::StartFind() { FindFrom(0); }

void TAbstractHashtable::FindFrom(int bucket) {
  while (bucket < kBuckets && first_[bucket] == 0) ++bucket;
  foundBucket_ = bucket;
  found_ = bucket < kBuckets ? first_[bucket] : 0;
}

const Value* TAbstractHashtable::NextKey() {
  if (found_ == 0) return nullptr;
  const Entry& e = EntryAt(found_);
  // Moved on at once, as the position in a bucket's list would be: a key
  // put later behind the designated entry is still visited.
  if (e.next != 0) {
    found_ = e.next;
  } else {
    FindFrom(foundBucket_ + 1);
  }
  return &e.key;
}

}  // namespace zarvo
