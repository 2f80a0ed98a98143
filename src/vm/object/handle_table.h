#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace zarvo {

// A 32-bit name for a host object (class record, function, string body,
// list of array cells, ...): what a native-handle cell and an instruction
// operand hold.  The low 24 bits index the handle table, the high 8 bits
// count how often that entry was reused, so a stale handle does not reach
// the entry's next occupant.  0 is never a handle.
using Handle = std::uint32_t;

// The kinds of host objects.  Each host class names its kind in a static
// member `kHostKind`; the type names are what a native handle prints.
enum class HostKind : std::uint8_t {
  kFree = 0,
  kClass,       // TRTTI
  kFunction,    // TFunction and its family
  kStringBody,  // TfString
  kCellList,    // TCellList, the cells of an Array
  kHashTable,
  kProcess,
  kFile,
  kElement,
  kRegExp,
  kResource,    // TResource: what BuiltInResource wrappers hold
  kOther,
  kPanel,      // an off-screen picture of the kernel class Panel
  kCount,
};

class TResource;

// The kind a handle to a T carries: T::kHostKind, and kResource for the
// nodes of the resource tree (which know nothing of handles).
template <class T>
struct HostKindOf {
  static constexpr HostKind value = T::kHostKind;
};
template <>
struct HostKindOf<TResource> {
  static constexpr HostKind value = HostKind::kResource;
};

std::string_view HostTypeName(HostKind kind);

// Index -> (kind, host object).  Lookups check that the handle is live and
// of the expected kind, because scripts can forge any integer into a handle.
class HandleTable {
 public:
  HandleTable();
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Enters a host object that someone else owns (a class record belongs to
  // the resource tree, a function to the method tables holding it).
  Handle Add(HostKind kind, void* object);
  template <class T>
  Handle Add(T* object) {
    return Add(HostKindOf<T>::value, object);
  }
  // Enters a host object that the table owns from now on: Remove or Reset
  // deletes it.
  template <class T>
  Handle AddOwned(std::unique_ptr<T> object) {
    return AddEntry(HostKindOf<T>::value, object.release(), [](void* p) { delete static_cast<T*>(p); });
  }
  // Retires a handle, deleting the object when the table owns it.  A handle
  // that is not live is ignored.
  void Remove(Handle h);

  // The object when `h` is live and of `kind`, else null.  Every native
  // call and every call through an operand asks this, so it is one bounds
  // test and one comparison of the entry's key with kind and handle.
  void* Find(Handle h, HostKind kind) const {
    const std::uint32_t index = h & kIndexMask;
    if (index >= count_) return nullptr;
    const Entry& e = entries_.data()[index];
    return e.key == KeyOf(kind, h) ? e.object : nullptr;
  }
  template <class T>
  T* Find(Handle h) const {
    return static_cast<T*>(Find(h, HostKindOf<T>::value));
  }
  // As Find, but raises a run-time error for a forged, stale or wrongly
  // typed handle.
  void* Get(Handle h, HostKind kind) const {
    void* object = Find(h, kind);
    if (!object) [[unlikely]] InvalidHandle(kind);
    return object;
  }
  template <class T>
  T* Get(Handle h) const {
    return static_cast<T*>(Get(h, HostKindOf<T>::value));
  }

  // The kind of a live handle; kFree for anything else.
  HostKind KindOf(Handle h) const;
  std::size_t live() const { return live_; }

  // Deletes every owned object and forgets every handle.
  void Reset();

  static constexpr unsigned kIndexBits = 24;
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::size_t kReuseDistance = std::size_t{1} << 20;

 private:
  using Deleter = void (*)(void*);
  // An entry's kind above the handle that names it now (a free entry: the
  // handle its next occupant gets), so that a look-up compares both at once.
  static constexpr std::uint64_t KeyOf(HostKind kind, Handle h) {
    return std::uint64_t{static_cast<std::uint8_t>(kind)} << 32 | h;
  }
  struct Entry {
    void* object = nullptr;
    std::uint64_t key = 0;
    Deleter deleter = nullptr;
    HostKind kind() const { return static_cast<HostKind>(key >> 32); }
    Handle handle() const { return static_cast<Handle>(key); }
  };
  Handle AddEntry(HostKind kind, void* object, Deleter deleter);
  [[noreturn]] static void InvalidHandle(HostKind kind);

  std::vector<Entry> entries_;
  std::uint32_t count_ = 0;  // entries_.size(), kept for Find
  // Retired indexes, reused oldest first and only once kReuseDistance of
  // them wait, so that a stale handle keeps failing for as long as
  // possible: with 8 generation bits an index can only come back to a
  // stale handle's generation after 256 * kReuseDistance other retirements,
  // far more than a game makes while it keeps a handle it freed.
  std::deque<std::uint32_t> free_;
  std::size_t live_ = 0;
};

// The machine's table (vm/machine.h), a namespace-scope object of its own
// so that everything below the machine reaches it inline.
extern HandleTable gHandles;
inline HandleTable& VmHandles() { return gHandles; }

}  // namespace zarvo
