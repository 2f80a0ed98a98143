#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// A script-visible hashtable: 32 buckets, each an ordered list of entries
// (a key cell and a value cell).  The hash of a key picks its bucket, and
// iteration goes bucket by bucket, within a bucket in insertion order, so
// that order is a property of the keys that games can rely on.  Entries are
// never removed.
//
// Lookups never walk a bucket: an index from the key's identity (its text
// for a String key of a THashtable, else its tag and payload) to the entry
// keeps put and get near constant time however full a bucket gets.
class TAbstractHashtable {
 public:
  static constexpr HostKind kHostKind = HostKind::kHashTable;
  static constexpr int kBuckets = 32;
  static constexpr std::uint32_t kHashMask = (1u << 30) - 1;

  TAbstractHashtable() = default;
  // Frees the entries without releasing the values they hold: the table's
  // owner is being destroyed, and so may be the objects.
  virtual ~TAbstractHashtable() = default;
  TAbstractHashtable(const TAbstractHashtable&) = delete;
  TAbstractHashtable& operator=(const TAbstractHashtable&) = delete;

  // The 30-bit hash of a key.  Both kinds hash anything but an object by
  // its identity.
  virtual std::uint32_t Hash(const Value& key) const = 0;
  static int BucketOf(std::uint32_t hash) {
    std::uint32_t b = hash / ((1u << 30) / kBuckets);
    return b < kBuckets ? static_cast<int>(b) : 0;
  }

  // Stores the value under the key: into the entry of an equal key, else
  // into a new entry at the end of the key's bucket.  Key and value are
  // assigned (the entry holds a reference to each object).
  void Put(const Value& key, const Value& value);
  // The value cell of an equal key, or null.
  const Value* Get(const Value& key) const;
  std::int32_t Size() const { return static_cast<std::int32_t>(entries_.size()); }

  // Iteration: StartFind designates the first entry; NextKey returns the
  // designated entry's key cell (null when none) and moves on.
  void StartFind();
  bool HasNext() const { return findBucket_ < kBuckets; }
  const Value* NextKey();

  // Every key and value cell, for the collector's marking.
  template <class F>
  void ForEachCell(F&& f) const {
    for (const Entry& e : entries_) {
      f(e.key);
      f(e.value);
    }
  }

 protected:
  // For the key equality of a THashtable: the text of a String key, which
  // then equals any String key of the same text.  Null: the key is itself.
  virtual const std::string* KeyText(const Value&) const { return nullptr; }
  static std::uint32_t IdentityHash(const Value& key);

 private:
  // Hash and KeyText without asking the kind for a key that is no object.
  std::uint32_t BucketHash(const Value& key) const {
    return key.tag == Tag::kObject ? Hash(key) : IdentityHash(key);
  }
  const std::string* TextOf(const Value& key) const {
    return key.tag == Tag::kObject ? KeyText(key) : nullptr;
  }
  struct Entry {
    Value key;
    Value value;
    std::uint64_t indexHash;  // of the key's identity or text, for the index
  };
  static std::uint64_t IdentityOf(const Value& key) {
    return std::uint64_t{static_cast<std::uint8_t>(key.tag)} << 32 | key.payload;
  }
  static std::uint64_t IndexHash(const Value& key, const std::string* text);
  // The index slot holding the entry of an equal key, or the empty slot
  // where it would go.
  std::size_t Probe(const Value& key, const std::string* text, std::uint64_t hash) const;
  void GrowIndex();
  void Advance();

  std::vector<Entry> entries_;  // in insertion order
  std::array<std::vector<std::uint32_t>, kBuckets> buckets_;  // indexes into entries_
  // Open addressing, at most half full.  A slot holds the index into
  // entries_ plus 1 (0: empty) and the top half of the key's index hash, so
  // probing rarely has to look at an entry that is not the one.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint32_t hashHigh = 0;
  };
  std::vector<Slot> index_;
  int findBucket_ = kBuckets;
  std::int32_t findEntry_ = -1;
};

// Keys are equal when they compare equal as values: a String by its text,
// anything else by tag and payload (numbers by value, objects by identity).
// A String key hashes the bytes of its text, so equal texts share a bucket.
class THashtable : public TAbstractHashtable {
 public:
  std::uint32_t Hash(const Value& key) const override;

 protected:
  const std::string* KeyText(const Value& key) const override;
};

// Keys are equal when tag and payload are identical: two String objects are
// two keys, whatever their texts.
class TLightHashtable : public TAbstractHashtable {
 public:
  std::uint32_t Hash(const Value& key) const override { return IdentityHash(key); }
};

}  // namespace zarvo
