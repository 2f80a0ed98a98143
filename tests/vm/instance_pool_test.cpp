/*
 * Tests the instance pool's deferred destruction: releasing the last reference only frees a block,
 * and the destructor runs when NewInstance takes that block again. SetUp swaps in a null
 * destructor runner and TearDown restores the saved one, so a test runs destructors only if it
 * installs its own recorder. The tests also check the first-free search across a pool of 300
 * instances, that a string's native body handle goes when its block is reused, and that a failing
 * member release during Destroy is logged and stops further releases.
 */
#include "vm/object/instance_pool.h"

#include "platform/messages.h"
#include "vm/object/arena.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class InstancePoolTest : public VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    // SetDestructorRunner returns the previous runner, which is kept so TearDown can put it back.
    saved_ = SetDestructorRunner(nullptr);
  }
  void TearDown() override {
    SetDestructorRunner(saved_);
    VmTest::TearDown();
  }
  DestructorRunner saved_;
};

TEST_F(InstancePoolTest, DestructionIsDeferredUntilTheBlockIsTakenAgain) {
  auto cls = MakeClass("Temp", {"s"});
  AddMethod(cls.get(), NewFunction(FunctionKind::kDestructor, cls.get(), Names().NameId("Temp")));
  std::vector<std::uint32_t> destroyed;
  SetDestructorRunner([&](ObjectInstance* obj, TFunction* fn) {
    EXPECT_EQ(fn, GetDestructor(ClassOf(obj)));
    destroyed.push_back(OffsetOf(obj));
  });
  std::int64_t live = LiveInstances();
  Value v;
  for (int round = 0; round < 3; ++round) {
    SetObject(&v, NewInstance(cls.get()));
    Value s = Str("member");
    Assign(&AsObject(v)->member(0), &s);
    SetNull(&s);
    SetNull(&v);  // count 0: nothing destroyed yet
    // Round r sees r destructions. From the second round on, NewInstance takes the block freed in
    // the round before and runs its destructor first, so three rounds give two.
    EXPECT_EQ(destroyed.size(), static_cast<std::size_t>(round));
  }
  EXPECT_EQ(cls->instances.size(), 1u);  // one block, reused every round
  EXPECT_EQ(destroyed, std::vector<std::uint32_t>(2, cls->instances[0]));
  // Live: the last Temp and the string it holds (strings too are
  // destroyed only when their blocks are taken again).
  EXPECT_EQ(LiveInstances(), live + 2);
  ObjectInstance* last = VmArena().At<ObjectInstance>(cls->instances[0]);
  ObjectInstance* str = AsObject(last->member(0));
  // DestroyInstances finishes the pending Temp and marks it with refCount -1. Its string only
  // drops to 0 and is not yet destroyed, so the live count falls by one.
  DestroyInstances(cls.get());
  EXPECT_EQ(last->refCount, -1);
  EXPECT_EQ(str->refCount, 0);
  EXPECT_EQ(LiveInstances(), live + 1);
}

TEST_F(InstancePoolTest, AStringsBodyGoesWithIt) {
  Value s;
  SetObject(&s, MakeString("first"));
  Value body = AsObject(s)->member(0);
  SetNull(&s);
  std::size_t handles = VmHandles().live();
  SetObject(&s, MakeString("second"));  // takes the block, destroying the first string
  // The first string's body handle no longer resolves. The handle count matches the count taken
  // while that body still existed, so the new string's body took its place.
  EXPECT_EQ(AsNative<TfString>(body), nullptr);
  EXPECT_EQ(VmHandles().live(), handles);
  EXPECT_EQ(ToText(s), "second");
  SetNull(&s);
}

TEST_F(InstancePoolTest, TheFirstFreeBlockIsFoundAcrossChunks) {
  std::vector<Value> held(300);
  for (Value& v : held) SetObject(&v, NewInstance(point_class.get()));
  std::uint32_t low = held[20].payload, high = held[250].payload;
  SetNull(&held[250]);
  SetNull(&held[20]);
  // The result of NewInstance is never stored, so the block at low stays free and is found again
  // by the next allocation.
  EXPECT_EQ(OffsetOf(NewInstance(point_class.get())), low);  // handed out at 0: still the first free
  Value again;
  SetObject(&again, NewInstance(point_class.get()));
  EXPECT_EQ(again.payload, low);
  // With low now held, the search passes it and reaches high.
  EXPECT_EQ(OffsetOf(NewInstance(point_class.get())), high);
  // Moving the reused instance into held[20] means that clearing all of held frees every block.
  SetObject(&held[20], AsObject(again));
  SetNull(&again);
  // Reuse alone served every request: no block was added beyond the original 300.
  EXPECT_EQ(point_class->instances.size(), 300u);
  for (Value& v : held) SetNull(&v);
  // With all blocks free, the first free block is the class's first.
  EXPECT_EQ(OffsetOf(NewInstance(point_class.get())), point_class->instances[0]);
}

TEST_F(InstancePoolTest, AFailedMemberReleaseIsLoggedAndEndsTheReleasing) {
  Value p = Obj(point_class.get());
  ObjectInstance* obj = AsObject(p);
  // Offset 4 holds no instance, so releasing x during Destroy fails.
  obj->member(0) = Value::Object(4);  // no instance there
  Value s = Str("kept");
  Assign(&obj->member(1), &s);
  SetNull(&p);
  MessageCapture capture;
  // Destroy logs the failing member as Class.member, marks the object destroyed and stops, so y is
  // never reached.
  Destroy(obj);
  EXPECT_EQ(capture.log, std::vector<std::string>{"Decref failed at Point.x"});
  EXPECT_EQ(obj->refCount, -1);
  EXPECT_EQ(AsObject(s)->refCount, 2);  // y was never released
  // The bad member is cleared so that no later release reaches offset 4.
  obj->member(0) = Value::Null();
  SetNull(&s);
}

}  // namespace
}  // namespace zarvo
