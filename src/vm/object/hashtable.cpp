#include "vm/object/hashtable.h"

#include <algorithm>
#include <new>
#include <functional>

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

std::uint32_t TAbstractHashtable::IndexHash(const Value& key, const std::string* text) {
  if (text) {
    const std::uint64_t h = std::hash<std::string>{}(*text);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
  // A multiplication by an odd constant spreads tag and payload over the
  // high half, every bit of which depends on every bit of the key.
  return static_cast<std::uint32_t>((IdentityOf(key) * 0x9e3779b97f4a7c15u) >> 32);
}

// Inline: put and get spend most of their time here.
[[gnu::always_inline]] inline std::size_t TAbstractHashtable::Probe(const Value& key, const std::string* text,
                                                                    std::uint32_t hash) const {
  const std::size_t mask = indexSize_ - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.entry == 0) return i;
    if (slot.hash != hash) continue;
    const Entry& e = EntryAt(slot.entry);
    if (text) {
      const std::string* other = KeyText(e.key);
      if (other && *other == *text) return i;
    } else if (IdentityOf(e.key) == IdentityOf(key)) {
      return i;
    }
  }
}

void TAbstractHashtable::GrowIndex() {
  const std::size_t size = std::max<std::size_t>(16, indexSize_ * 2);
  std::unique_ptr<Slot[], FreeSlots> index(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
  if (!index) throw std::bad_alloc();
  const std::size_t mask = size - 1;
  for (Link link = 1; link <= count_; ++link) {
    const std::uint32_t hash = EntryAt(link).indexHash;
    std::size_t i = hash & mask;
    while (index[i].entry != 0) i = (i + 1) & mask;
    index[i] = Slot{link, hash};
  }
  index_ = std::move(index);
  indexSize_ = size;
}

void TAbstractHashtable::AddEntry(const Value& key, const Value& value, std::uint32_t hash) {
  const int bucket = BucketOf(BucketHash(key));
  if ((count_ & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<Entry[]>(kChunk));
  // The new entry holds a reference to each object from the start.
  AddRef(key);
  try {
    AddRef(value);
  } catch (...) {
    Release(key);
    throw;
  }
  const Link n = ++count_;
  EntryAt(n) = Entry{key, value, hash, 0};
  if (last_[bucket] != 0) {
    EntryAt(last_[bucket]).next = n;
  } else {
    first_[bucket] = n;
  }
  last_[bucket] = n;
}

void TAbstractHashtable::Put(const Value& key, const Value& value) {
  if ((std::size_t{count_} + 1) * 2 > indexSize_) GrowIndex();
  const std::string* text = TextOf(key);
  const std::uint32_t hash = IndexHash(key, text);
  Slot& slot = index_[Probe(key, text, hash)];
  if (slot.entry == 0) {
    AddEntry(key, value, hash);
    slot = Slot{count_, hash};
    return;
  }
  Entry& entry = EntryAt(slot.entry);
  // Assigned in this order so that a key that is also the value, or the
  // entry's own old key, stays alive throughout.
  Assign(&entry.key, &key);
  Assign(&entry.value, &value);
}

const Value* TAbstractHashtable::Get(const Value& key) const {
  if (indexSize_ == 0) return nullptr;
  const std::string* text = TextOf(key);
  const Link entry = index_[Probe(key, text, IndexHash(key, text))].entry;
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
