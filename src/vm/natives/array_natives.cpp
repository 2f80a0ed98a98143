/*
 * Implements the Array class's natives over a TCellList owned by the handle table. native_init
 * creates the list and returns its handle. The others find the list through argument 1, and where
 * needed an index through argument 2. Most are bound as leaf rows with their argument count.
 */
#include "vm/natives/core_natives.h"

#include <memory>

#include "vm/object/cell_list.h"

namespace zarvo {
namespace {

TCellList& List(const NativeCall& call) { return *HandleArgument<TCellList>(call.Arg(1)); }
std::int32_t Index(const NativeCall& call) { return ToInt(call.Arg(2)); }

void Init(NativeCall& call) {
  SetNative(call.result, VmHandles().AddOwned(std::make_unique<TCellList>()));
}

void Add(NativeCall& call) {
  List(call).Add(call.Arg(2));
}

void Insert(NativeCall& call) {
  List(call).Insert(Index(call), call.Arg(3));
}

void Get(NativeCall& call) {
  Assign(call.result, List(call).Cell(Index(call)));
}

void Set(NativeCall& call) {
  Assign(List(call).Cell(Index(call)), &call.Arg(3));
}

void Delete(NativeCall& call) {
  List(call).Delete(Index(call));
}

void Size(NativeCall& call) {
  // The size is handed back as a float rather than as an integer cell.
  SetFloat(call.result, static_cast<float>(List(call).Size()));
}

void Free(NativeCall& call) {
  // Clear releases the cells while the list is still reachable. Only then is the handle, which
  // owns the list, removed.
  List(call).Clear();
  VmHandles().Remove(call.Arg(1).payload);
}

void Pack(NativeCall& call) {
  List(call).Pack();
}

constexpr std::string_view kArray = "classes.lang.Array";

// Those that work on the list alone are leaves: the Array's one-line
// wrappers around them run as fast as the native call itself.
constexpr NativeBinding kNatives[] = {
    LeafRow<Add, 2>(kArray, "native_add"),
    LeafRow<Insert, 3>(kArray, "_n_insert"),
    {kArray, "native_init", Init},
    LeafRow<Get, 2>(kArray, "native_get"),
    LeafRow<Set, 3>(kArray, "native_set"),
    LeafRow<Size, 1>(kArray, "native_size"),
    {kArray, "native_free", Free, 1},
    LeafRow<Delete, 2>(kArray, "native_delete"),
    LeafRow<Pack, 2>(kArray, "_n_pack"),
};

}  // namespace

std::span<const NativeBinding> ArrayNatives() { return kNatives; }

}  // namespace zarvo
