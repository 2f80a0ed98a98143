#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
  std::int32_t Size() const { return static_cast<std::int32_t>(count_); }

  // Iteration: StartFind designates the first entry; NextKey returns the
  // designated entry's key cell (null when none) and moves on.
  void StartFind();
  bool HasNext() const { return found_ != 0; }
  const Value* NextKey();

  // Every key and value cell, for the collector's marking.
  template <class F>
  void ForEachCell(F&& f) const {
    for (Link link = 1; link <= count_; ++link) {
      const Entry& e = EntryAt(link);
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
  // A link to an entry is its number in insertion order, from 1; 0 links
  // nowhere.
  using Link = std::uint32_t;
  struct Entry {
    Value key;
    Value value;
    Link next;  // the entry after this one in its bucket
  };
  // The index hash of a key compared by identity: a multiplication by an
  // odd constant spreads tag and payload over the high half.  Its top bits
  // depend on every bit of the key, so the index starts a probe there: the
  // low bits of the half only mix the key's own low bits, and keys that
  // share those crowd together.
  static std::uint32_t IdentityIndexHash(const Value& key) {
    const std::uint64_t identity = std::uint64_t{static_cast<std::uint8_t>(key.tag)} << 32 | key.payload;
    return static_cast<std::uint32_t>((identity * 0x9e3779b97f4a7c15u) >> 32);
  }
  // The index slot holding the entry of a key equal to `key`, or the empty
  // slot where it would go; `hash` is the key's index hash.
  std::size_t SlotOf(const Value& key, std::uint32_t& hash) const;
  template <bool kByText>
  std::size_t Probe(const Value& key, const std::string* text, std::uint32_t hash) const;
  void GrowIndex();
  // Designates the first entry of the buckets from `bucket` on, if any.
  void FindFrom(int bucket);

  // The entries in insertion order, in chunks of kChunk: a large table
  // that grows copies no entry.  The first chunk alone grows as a vector
  // would, so that a table of a few keys stays small.
  static constexpr unsigned kChunkBits = 8;
  static constexpr std::uint32_t kChunk = 1u << kChunkBits;
  Entry& EntryAt(Link link) { return chunks_[(link - 1) >> kChunkBits][(link - 1) & (kChunk - 1)]; }
  const Entry& EntryAt(Link link) const { return chunks_[(link - 1) >> kChunkBits][(link - 1) & (kChunk - 1)]; }
  // Room for one more entry.
  void MakeRoom();
  std::vector<std::unique_ptr<Entry[]>> chunks_;
  Link count_ = 0;
  std::uint32_t capacity_ = 0;  // of the chunks together
  // Each bucket is a chain of entries through Entry::next, in insertion
  // order: a link per entry rather than a list per bucket, so a new key
  // costs one append, not two.
  std::array<Link, kBuckets> first_{};
  std::array<Link, kBuckets> last_{};
  // Open addressing, at most half full.  A slot holds the link to its entry
  // (0: empty) and the key's index hash, so probing rarely has to look at
  // an entry that is not the one.  A new index comes zeroed: a large one
  // as fresh pages from the host, so growing clears no memory.
  struct Slot {
    Link entry;
    std::uint32_t hash;
  };
  struct FreeSlots {
    std::size_t bytes;  // as allocated
    void operator()(Slot* slots) const;
  };
  std::unique_ptr<Slot[], FreeSlots> index_;
  std::size_t indexSize_ = 0;  // 0 or a power of two
  unsigned indexShift_ = 0;    // 32 - log2(indexSize_): a hash's top bits name its first slot
  // The entry NextKey returns next (0 when the iteration is over) and its
  // bucket.
  Link found_ = 0;
  int foundBucket_ = kBuckets;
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
