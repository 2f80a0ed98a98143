#include "vm/natives/core_natives.h"

#include <memory>

#include "vm/object/cell_list.h"

namespace zarvo {
namespace {

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }
TCellList& List(Value* result) { return *HandleArgument<TCellList>(Arg(result, 1)); }
std::int32_t Index(Value* result) { return ToInt(Arg(result, 2)); }

void Init(Value* result, std::int32_t, std::int32_t) {
  SetNative(result, VmHandles().AddOwned(std::make_unique<TCellList>()));
}

void Add(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 2) List(result).Add(Arg(result, 2));
}

void Insert(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 3) List(result).Insert(Index(result), Arg(result, 3));
}

void Get(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 2) Assign(result, List(result).Cell(Index(result)));
}

void Set(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 3) Assign(List(result).Cell(Index(result)), &Arg(result, 3));
}

void Delete(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 2) List(result).Delete(Index(result));
}

void Size(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) SetFloat(result, static_cast<float>(List(result).Size()));
}

void Free(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  List(result).Clear();
  VmHandles().Remove(Arg(result, 1).payload);
}

void Pack(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 2) List(result).Pack();
}

constexpr std::string_view kArray = "classes.lang.Array";

// Those that work on the list alone are leaves: the Array's one-line
// wrappers around them run as fast as the native call itself.
constexpr NativeBinding kNatives[] = {
    {kArray, "native_add", Add, true},       {kArray, "_n_insert", Insert, true}, {kArray, "native_init", Init},
    {kArray, "native_get", Get, true},       {kArray, "native_set", Set, true},   {kArray, "native_size", Size, true},
    {kArray, "native_free", Free},           {kArray, "native_delete", Delete, true},
    {kArray, "_n_pack", Pack, true},
};

}  // namespace

std::span<const NativeBinding> ArrayNatives() { return kNatives; }

}  // namespace zarvo
