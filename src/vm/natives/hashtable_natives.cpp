#include "vm/natives/core_natives.h"

#include <memory>

#include "vm/object/hashtable.h"

namespace zarvo {
namespace {

// Inline into each native: the handle's check is most of what one does
// besides the table's own work.
[[gnu::always_inline]] inline TAbstractHashtable* Table(const NativeCall& call) {
  return HandleArgument<TAbstractHashtable>(call.Arg(1));
}

template <class T>
void Init(NativeCall& call) {
  SetNative(call.result, VmHandles().AddOwned<TAbstractHashtable>(std::make_unique<T>()));
}

void Put(NativeCall& call) {
  Table(call)->Put(call.Arg(2), call.Arg(3));
}

void Get(NativeCall& call) {
  AssignOrNull(call.result, Table(call)->Get(call.Arg(2)));
}

void Size(NativeCall& call) {
  SetInt(call.result, Table(call)->Size());
}

void StartFind(NativeCall& call) {
  Table(call)->StartFind();
}

void HasNext(NativeCall& call) {
  SetInt(call.result, Table(call)->HasNext() ? 1 : 0);
}

void NextKey(NativeCall& call) {
  AssignOrNull(call.result, Table(call)->NextKey());
}

// The values the entries hold keep their references: by the time a table
// is destroyed with its owner, those objects may be going too.
void Destroy(NativeCall& call) {
  const Value& handle = call.Arg(1);
  Table(call);  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(handle.payload);
}

// Everything but the constructor and the destructor works on the table
// alone (leaf), which the kernel's one-line wrappers around them rely on to
// run as fast as the native call itself.
constexpr NativeBinding kNatives[] = {
    {"classes.lang.HashTable", "_n_init", Init<THashtable>},
    {"classes.lang.LightHashTable", "_n_init", Init<TLightHashtable>},
    LeafRow<Put, 3>("classes.lang.AbstractHashTable", "_n_put"),
    LeafRow<Get, 2>("classes.lang.AbstractHashTable", "_n_get"),
    LeafRow<Size, 1>("classes.lang.AbstractHashTable", "_n_size"),
    LeafRow<StartFind, 1>("classes.lang.AbstractHashTable", "_n_startFind"),
    LeafRow<HasNext, 1>("classes.lang.AbstractHashTable", "_n_hasNext"),
    LeafRow<NextKey, 1>("classes.lang.AbstractHashTable", "_n_nextKey"),
    {"classes.lang.AbstractHashTable", "_n_destroy", Destroy, 1},
};

}  // namespace

std::span<const NativeBinding> HashtableNatives() { return kNatives; }

}  // namespace zarvo
