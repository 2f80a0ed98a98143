#include "vm/object/hashtable.h"

#include <algorithm>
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

std::uint64_t TAbstractHashtable::IndexHash(const Value& key, const std::string* text) {
  if (text) return std::hash<std::string>{}(*text);
  // splitmix64's finaliser: spreads tag and payload over all bits.
  std::uint64_t x = IdentityOf(key) + 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// Inline: put and get spend most of their time here.
[[gnu::always_inline]] inline std::size_t TAbstractHashtable::Probe(const Value& key, const std::string* text, std::uint64_t hash) const {
  const std::size_t mask = index_.size() - 1;
  const auto high = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.entry == 0) return i;
    if (slot.hashHigh != high) continue;
    const Entry& e = entries_[slot.entry - 1];
    if (e.indexHash != hash) continue;
    if (text) {
      const std::string* other = KeyText(e.key);
      if (other && *other == *text) return i;
    } else if (IdentityOf(e.key) == IdentityOf(key)) {
      return i;
    }
  }
}

void TAbstractHashtable::GrowIndex() {
  std::vector<Slot> index(std::max<std::size_t>(16, index_.size() * 2));
  const std::size_t mask = index.size() - 1;
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    std::uint64_t hash = entries_[n].indexHash;
    std::size_t i = hash & mask;
    while (index[i].entry != 0) i = (i + 1) & mask;
    index[i] = Slot{static_cast<std::uint32_t>(n + 1), static_cast<std::uint32_t>(hash >> 32)};
  }
  index_ = std::move(index);
}

void TAbstractHashtable::Put(const Value& key, const Value& value) {
  if ((entries_.size() + 1) * 2 > index_.size()) GrowIndex();
  const std::string* text = TextOf(key);
  std::uint64_t hash = IndexHash(key, text);
  std::size_t slot = Probe(key, text, hash);
  if (index_[slot].entry == 0) {
    // A new entry holds a reference to each object from the start.
    AddRef(key);
    try {
      AddRef(value);
    } catch (...) {
      Release(key);
      throw;
    }
    auto n = static_cast<std::uint32_t>(entries_.size());
    buckets_[BucketOf(BucketHash(key))].push_back(n);
    entries_.push_back(Entry{key, value, hash});
    index_[slot] = Slot{n + 1, static_cast<std::uint32_t>(hash >> 32)};
    return;
  }
  Entry& entry = entries_[index_[slot].entry - 1];
  // Assigned in this order so that a key that is also the value, or the
  // entry's own old key, stays alive throughout.
  Assign(&entry.key, &key);
  Assign(&entry.value, &value);
}

const Value* TAbstractHashtable::Get(const Value& key) const {
  if (index_.empty()) return nullptr;
  const std::string* text = TextOf(key);
  std::uint32_t entry = index_[Probe(key, text, IndexHash(key, text))].entry;
  return entry ? &entries_[entry - 1].value : nullptr;
}

void TAbstractHashtable::StartFind() {
  findBucket_ = 0;
  findEntry_ = -1;
  Advance();
}

void TAbstractHashtable::Advance() {
  while (findBucket_ < kBuckets) {
    ++findEntry_;
    if (findEntry_ < static_cast<std::int32_t>(buckets_[findBucket_].size())) return;
    findEntry_ = -1;
    ++findBucket_;
  }
}

const Value* TAbstractHashtable::NextKey() {
  if (!HasNext()) return nullptr;
  const Value* key = &entries_[buckets_[findBucket_][findEntry_]].key;
  Advance();
  return key;
}

}  // namespace zarvo
