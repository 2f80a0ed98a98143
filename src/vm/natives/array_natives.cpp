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
  SetFloat(call.result, static_cast<float>(List(call).Size()));
}

void Free(NativeCall& call) {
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
    {kArray, "native_add", Add, 2, true},
    {kArray, "_n_insert", Insert, 3, true},
    {kArray, "native_init", Init},
    {kArray, "native_get", Get, 2, true},
    {kArray, "native_set", Set, 3, true},
    {kArray, "native_size", Size, 1, true},
    {kArray, "native_free", Free, 1},
    {kArray, "native_delete", Delete, 2, true},
    {kArray, "_n_pack", Pack, 2, true},
};

}  // namespace

std::span<const NativeBinding> ArrayNatives() { return kNatives; }

}  // namespace zarvo
