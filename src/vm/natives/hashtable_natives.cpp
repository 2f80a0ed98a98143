#include "vm/natives/core_natives.h"

#include <memory>

#include "vm/object/hashtable.h"

namespace zarvo {
namespace {

// Inline into each native: the handle's check is most of what one does
// besides the table's own work.
[[gnu::always_inline]] inline TAbstractHashtable* Table(Value* result) {
  return HandleArgument<TAbstractHashtable>(*NativeArgument(result, 1));
}

template <class T>
void Init(Value* result, std::int32_t, std::int32_t) {
  SetNative(result, VmHandles().AddOwned<TAbstractHashtable>(std::make_unique<T>()));
}

void Put(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 3) return;
  Table(result)->Put(*NativeArgument(result, 2), *NativeArgument(result, 3));
}

void Get(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  AssignOrNull(result, Table(result)->Get(*NativeArgument(result, 2)));
}

void Size(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, Table(result)->Size());
}

void StartFind(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  Table(result)->StartFind();
}

void HasNext(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, Table(result)->HasNext() ? 1 : 0);
}

void NextKey(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  AssignOrNull(result, Table(result)->NextKey());
}

// The values the entries hold keep their references: by the time a table
// is destroyed with its owner, those objects may be going too.
void Destroy(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const Value& handle = *NativeArgument(result, 1);
  Table(result);  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(handle.payload);
}

// Everything but the constructor and the destructor works on the table
// alone (leaf), which the kernel's one-line wrappers around them rely on to
// run as fast as the native call itself.
constexpr NativeBinding kNatives[] = {
    {"classes.lang.HashTable", "_n_init", Init<THashtable>},
    {"classes.lang.LightHashTable", "_n_init", Init<TLightHashtable>},
    {"classes.lang.AbstractHashTable", "_n_put", Put, true},
    {"classes.lang.AbstractHashTable", "_n_get", Get, true},
    {"classes.lang.AbstractHashTable", "_n_size", Size, true},
    {"classes.lang.AbstractHashTable", "_n_startFind", StartFind, true},
    {"classes.lang.AbstractHashTable", "_n_hasNext", HasNext, true},
    {"classes.lang.AbstractHashTable", "_n_nextKey", NextKey, true},
    {"classes.lang.AbstractHashTable", "_n_destroy", Destroy},
};

}  // namespace

std::span<const NativeBinding> HashtableNatives() { return kNatives; }

}  // namespace zarvo
