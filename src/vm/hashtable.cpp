/*
 * Hashes keys and stores the entries of the script hashtables. A key whose object yields string
 * text through StringTextOf is looked up by that text; any other key is looked up by identity. The
 * two maps hold indices into entries_. buckets_ holds the same indices grouped by hash, and here
 * it serves only the iteration done by StartFind, Advance and NextKey.
 */
#include "vm/hashtable.h"

#include "vm/string_object.h"

namespace zarvo {
namespace {

constexpr std::uint32_t kMultiplier = 48828125;

}  // namespace

std::uint32_t TAbstractHashtable::IdentityHash(const Value& key) {
  std::uint32_t tag = static_cast<std::uint8_t>(key.tag);
  // Tag and payload are mixed with wrapping 32-bit multiplies, and the result is masked by
  // kHashMask.
  return ((tag * 70009u + key.payload * 7000009u) * kMultiplier) & kHashMask;
}

std::uint32_t THashtable::Hash(const Value& key) const {
  const std::string* text = KeyText(key);
  if (!text) return IdentityHash(key);
  std::uint32_t h = 0;
  // Every byte adds the same multiple of its value, so the order of the bytes does not matter:
  // "ab" and "ba" hash alike.
  for (unsigned char c : *text) h = (h + c * 70009u * kMultiplier) & kHashMask;
  return h;
}

const std::string* THashtable::KeyText(const Value& key) const {
  return key.tag == Tag::kObject ? StringTextOf(AsObject(key)) : nullptr;
}

const TAbstractHashtable::Entry* TAbstractHashtable::Find(const Value& key, const std::string* text) const {
  if (text) {
    auto it = byText_.find(*text);
    return it == byText_.end() ? nullptr : &entries_[it->second];
  }
  auto it = byIdentity_.find(IdentityOf(key));
  return it == byIdentity_.end() ? nullptr : &entries_[it->second];
}

void TAbstractHashtable::Put(const Value& key, const Value& value) {
  const std::string* text = KeyText(key);
  Entry* entry = const_cast<Entry*>(Find(key, text));
  if (!entry) {
    // The new entry's index is the vector's size before emplace_back appends the entry at exactly
    // that index.
    auto index = static_cast<std::uint32_t>(entries_.size());
    buckets_[BucketOf(Hash(key))].push_back(index);
    if (text) {
      byText_.emplace(*text, index);
    } else {
      byIdentity_.emplace(IdentityOf(key), index);
    }
    entry = &entries_.emplace_back();
  }
  // Assigned in this order so that a key that is also the value, or the
  // entry's own old key, stays alive throughout.
  Assign(&entry->key, &key);
  Assign(&entry->value, &value);
}

const Value* TAbstractHashtable::Get(const Value& key) const {
  const Entry* entry = Find(key, KeyText(key));
  return entry ? &entry->value : nullptr;
}

void TAbstractHashtable::StartFind() {
  findBucket_ = 0;
  // Starting at -1 lets the first Advance land on entry 0 of the first non-empty bucket. Once
  // every bucket is passed, findBucket_ is left at kBuckets.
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
  // The key is taken before Advance moves the cursor on to the next entry.
  const Value* key = &entries_[buckets_[findBucket_][findEntry_]].key;
  Advance();
  return key;
}

}  // namespace zarvo
