#include "vm/object/hashtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vm/natives/core_natives.h"
#include "vm/object/runtime_error.h"
#include "native_call.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class HashtableTest : public VmTest {
 protected:
  // The keys of a table in iteration order, as text.
  static std::vector<std::string> KeysInOrder(TAbstractHashtable& table) {
    std::vector<std::string> keys;
    for (table.StartFind(); table.HasNext();) keys.push_back(ToText(*table.NextKey()));
    return keys;
  }

  static Value Native(std::string_view cls, std::string_view name, const std::vector<Value>& args) {
    return CallNative(HashtableNatives(), "classes.lang." + std::string(cls), name, args);
  }
};

// Iteration order is a function of the keys: bucket by bucket (the top five
// bits of the 30-bit hash), insertion order within a bucket.  The expected
// order was computed from the hash rules by a separate script.
TEST_F(HashtableTest, IterationOrderFollowsTheHashBuckets) {
  THashtable table;
  std::vector<Value> held;
  for (int k : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, -1, 1000003}) table.Put(Value::Int(k), Value::Int(1));
  for (const char* t : {"a", "b", "ab", "ba", "key", "\x95\x5c"}) {
    held.push_back(Str(t));
    table.Put(held.back(), Value::Int(2));
  }
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"8", "-1", "a", "55", "1", "3", "21", "5", "\x95\x5c",
                                                          "1000003", "34", "0", "2", "b", "key", "13", "ab", "ba"}));
  EXPECT_EQ(table.Size(), 18);
  EXPECT_EQ(table.Hash(Value::Int(1)), 210047482u);
  EXPECT_EQ(table.Hash(held[2]), 1011593759u);  // "ab" and "ba": same hash, two keys
  for (Value& v : held) Release(v);
}

// Tables large enough that their index is mapped from the host, built and
// dropped again and again as a script's loop would: each new table finds
// exactly its own keys, whatever the previous one left in freed memory.
TEST_F(HashtableTest, LargeTablesBuiltAgainFindOnlyTheirKeys) {
  for (int round = 0; round < 3; ++round) {
    TLightHashtable table;
    const std::int32_t n = 40000 + round * 10000, offset = round * 1000003;
    for (std::int32_t i = 0; i < n; ++i) table.Put(Value::Int(offset + i * 7919), Value::Int(i));
    ASSERT_EQ(table.Size(), n);
    for (std::int32_t i = 0; i < n; ++i) {
      const Value* v = table.Get(Value::Int(offset + i * 7919));
      ASSERT_NE(v, nullptr) << round << " " << i;
      ASSERT_EQ(v->payload, static_cast<std::uint32_t>(i)) << round << " " << i;
      ASSERT_EQ(table.Get(Value::Int(offset + i * 7919 + 1)), nullptr) << round << " " << i;
    }
  }
}

// Puts in the middle of an iteration: the iteration stands on the entry it
// designates, so a key added behind it (later in its bucket, or in a later
// bucket) is still visited and one added in a bucket already passed is not.
// Checked against a model of the rule (one list of keys per bucket and a
// position in them) over a long interleaving of puts and NextKeys, with
// enough keys that buckets hold many entries and the table grows often.
TEST_F(HashtableTest, IterationInterleavedWithPutsFollowsTheBucketModel) {
  TLightHashtable table;
  std::vector<std::vector<std::int32_t>> model(TAbstractHashtable::kBuckets);
  std::size_t bucket = model.size(), at = 0;  // the designated key of the model
  const auto settle = [&] {
    while (bucket < model.size() && at >= model[bucket].size()) ++bucket, at = 0;
  };
  std::uint32_t seed = 12345;
  std::int32_t next_key = 0;
  for (int round = 0; round < 3000; ++round) {
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t r = seed >> 16;
    if (r % 97 == 0) {
      table.StartFind();
      bucket = 0, at = 0;
      settle();
    } else if (r % 3 == 0) {
      ASSERT_EQ(table.HasNext(), bucket < model.size()) << "round " << round;
      const Value* key = table.NextKey();
      if (bucket == model.size()) {
        EXPECT_EQ(key, nullptr);
        continue;
      }
      ASSERT_NE(key, nullptr);
      ASSERT_EQ(ToInt(*key), model[bucket][at]) << "round " << round;
      ++at;
      settle();
    } else {
      const std::int32_t k = (r % 5 == 0 && next_key > 0) ? static_cast<std::int32_t>(r % next_key) : next_key++;
      const std::size_t size_before = static_cast<std::size_t>(table.Size());
      table.Put(Value::Int(k), Value::Int(k));
      if (static_cast<std::size_t>(table.Size()) != size_before) {
        model[TAbstractHashtable::BucketOf(table.Hash(Value::Int(k)))].push_back(k);
      }
    }
  }
  ASSERT_GT(next_key, 1000);
  for (std::int32_t k = 0; k < next_key; ++k) EXPECT_EQ(ToInt(*table.Get(Value::Int(k))), k);
  // A whole iteration at the end visits every key once, bucket by bucket.
  std::vector<std::int32_t> expected;
  for (const auto& keys : model) expected.insert(expected.end(), keys.begin(), keys.end());
  std::vector<std::int32_t> seen;
  for (table.StartFind(); table.HasNext();) seen.push_back(ToInt(*table.NextKey()));
  EXPECT_EQ(seen, expected);
}

TEST_F(HashtableTest, KeyEqualityOfTheTwoKinds) {
  Value a1 = Str("apple"), a2 = Str("apple"), p = Obj(point_class.get()), q = Obj(point_class.get());
  THashtable full;
  TLightHashtable light;
  for (TAbstractHashtable* t : std::initializer_list<TAbstractHashtable*>{&full, &light}) {
    t->Put(a1, Value::Int(1));
    t->Put(a2, Value::Int(2));
    t->Put(p, Value::Int(3));
    t->Put(Value::Int(1), Value::Int(4));
    t->Put(Value::Float(1.0f), Value::Int(5));  // a float key is not the integer of equal value
    t->Put(Value::Null(), Value::Int(6));
  }
  EXPECT_EQ(full.Size(), 5);  // one "apple"
  EXPECT_EQ(ToInt(*full.Get(a1)), 2);
  EXPECT_EQ(light.Size(), 6);  // two "apple"s
  EXPECT_EQ(ToInt(*light.Get(a1)), 1);
  EXPECT_EQ(ToInt(*light.Get(a2)), 2);
  for (TAbstractHashtable* t : std::initializer_list<TAbstractHashtable*>{&full, &light}) {
    EXPECT_EQ(ToInt(*t->Get(p)), 3);
    EXPECT_EQ(t->Get(q), nullptr);  // objects by identity
    EXPECT_EQ(ToInt(*t->Get(Value::Int(1))), 4);
    EXPECT_EQ(ToInt(*t->Get(Value::Float(1.0f))), 5);
    EXPECT_EQ(ToInt(*t->Get(Value::Null())), 6);
    EXPECT_EQ(t->Get(Value::Int(2)), nullptr);
  }
  // Entries hold references.  Putting under an equal key assigns the key
  // too, so the full table traded a1 for a2.
  EXPECT_EQ(AsObject(a1)->refCount, 1 + 1);
  EXPECT_EQ(AsObject(a2)->refCount, 1 + 2);
  EXPECT_EQ(AsObject(p)->refCount, 1 + 2);
  for (Value* v : {&a1, &a2, &p, &q}) Release(*v);
}

TEST_F(HashtableTest, NativesWorkThroughTheirHandle) {
  Value table = Native("HashTable", "_n_init", {});
  ASSERT_EQ(table.tag, Tag::kNative);
  Value key = Str("k"), same = Str("k"), value = Obj(point_class.get());
  Native("AbstractHashTable", "_n_put", {table, key, value});
  Native("AbstractHashTable", "_n_put", {table, Value::Int(7), Value::Int(70)});
  EXPECT_EQ(Native("AbstractHashTable", "_n_size", {table}), Value::Int(2));

  Value got = Native("AbstractHashTable", "_n_get", {table, same});
  EXPECT_EQ(got, value);
  EXPECT_EQ(AsObject(value)->refCount, 3);  // ours, the entry's, the result cell's
  Release(got);
  EXPECT_EQ(Native("AbstractHashTable", "_n_get", {table, Value::Int(8)}), Value::Null());

  // Iteration: "k" (bucket 17) comes after 7 (bucket 16).
  Native("AbstractHashTable", "_n_startFind", {table});
  std::vector<std::string> keys;
  while (Native("AbstractHashTable", "_n_hasNext", {table}) == Value::Int(1)) {
    Value k = Native("AbstractHashTable", "_n_nextKey", {table});
    keys.push_back(ToText(k));
    Release(k);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"7", "k"}));
  EXPECT_EQ(Native("AbstractHashTable", "_n_nextKey", {table}), Value::Null());

  // Too few arguments: nothing happens, the receiver stays the result.
  EXPECT_EQ(Native("AbstractHashTable", "_n_put", {table, Value::Int(9)}), Value::Null());
  EXPECT_EQ(Native("AbstractHashTable", "_n_size", {table}), Value::Int(2));

  Native("AbstractHashTable", "_n_destroy", {table});
  EXPECT_EQ(AsObject(value)->refCount, 2);  // the entry's reference is not given back
  for (Value* v : {&key, &same, &value}) Release(*v);
}

TEST_F(HashtableTest, ForgedHandlesAreRunTimeErrors) {
  Value table = Native("LightHashTable", "_n_init", {});
  Value body = Value::Native(VmHandles().AddOwned(std::make_unique<TfString>("x")));
  const Value forged[] = {Value::Int(static_cast<std::int32_t>(table.payload)), body,
                          Value::Native(table.payload + 1), Value::Null()};
  for (const Value& h : forged) {
    EXPECT_THROW(Native("AbstractHashTable", "_n_put", {h, Value::Int(1), Value::Int(2)}), ERuntimeError);
    EXPECT_THROW(Native("AbstractHashTable", "_n_size", {h}), ERuntimeError);
    EXPECT_THROW(Native("AbstractHashTable", "_n_destroy", {h}), ERuntimeError);
  }
  Native("AbstractHashTable", "_n_destroy", {table});
  EXPECT_THROW(Native("AbstractHashTable", "_n_get", {table, Value::Int(1)}), ERuntimeError);  // stale
}

}  // namespace
}  // namespace zarvo
