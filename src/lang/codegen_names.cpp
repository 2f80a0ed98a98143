// Code generation of name chains: a.b.c, f(x), this.m, super.f(x), $g.
#include <algorithm>

#include "lang/compile_context.h"
#include "lang/compile_error.h"
#include "lang/syntax_access.h"
#include "lang/syntax_tree.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/global_value.h"
#include "res/resource.h"
#include "vm/object/arena.h"
#include "vm/object/function.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

// Position of the first entry equal to `name` ignoring letter case, or -1.
std::int32_t IndexOfName(const std::vector<std::string>& names, const std::string& name) {
  auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return SameFoldedName(n, name); });
  return it == names.end() ? -1 : static_cast<std::int32_t>(it - names.begin());
}

// The slot of a member name; a name mentioned for the first time becomes a
// new member.
std::int32_t MemberIndex(TRTTI& cls, const std::string& name) {
  std::int32_t index = cls.memberNames.FindFromEnd(Names().NameId(name));
  if (index >= 0) return index;
  cls.memberNames.Add(name);
  return cls.memberNames.Count() - 1;
}

// Only globals begin a resource chain: any other resource at the root (a
// list, or a class found by its short name) must not take the place of a
// member of the same name.
TResource* GlobalNamed(TContext& context, const std::string& name) {
  if (!context.resourceRoot) return nullptr;
  TResource* found = context.resourceRoot->Lookup(name);
  return dynamic_cast<TGlobalValue*>(found) ? found : nullptr;
}

// A first element: local, argument, global, this, member.
ChainState StartName(TContext& context, const std::string& name) {
  TProgWriter& w = context.W();
  if (name == "super") return ChainState::kAfterSuper;
  if (TNormalFunction* fn = context.function) {
    if (std::int32_t k = IndexOfName(fn->localNames, name); k >= 0) {
      w.WriteLocalValPtr(k);
      return ChainState::kValue;
    }
    if (std::int32_t k = IndexOfName(fn->paramNames, name); k >= 0) {
      w.WriteArgValPtr(k);
      return ChainState::kValue;
    }
  }
  if (TResource* global = GlobalNamed(context, name)) {
    context.resource = global;
    context.resourceName = name;
    return ChainState::kResource;
  }
  w.WritePushThis();
  if (name == "this") return ChainState::kAfterThis;
  w.WriteSMemberValPtr(MemberIndex(*context.cls, name), name);
  return ChainState::kValue;
}

ChainState NameElement(TContext& context, ChainState state, const std::string& name) {
  switch (state) {
    case ChainState::kStart:
      return StartName(context, name);
    case ChainState::kValue:
      if (name != "this") {
        // A member looked up by name fails at run time when the value is
        // no object or has no such member: the error names this place.
        context.W().WritePoint(context.classPath, context.placeOffset);
        context.W().WriteDMemberValPtr(name);
      }
      return ChainState::kValue;
    case ChainState::kResource: {
      TResource* child = context.resource->FindChild(name);
      if (!child) CompileError(context, MessageText(Msg::kUndefinedChild, {context.cls->ClassName(), name}));
      context.resource = child;
      return ChainState::kResource;
    }
    case ChainState::kAfterSuper:
      CompileError(context, MessageText(Msg::kOnlyCallAfterSuper, {"super." + name}));
    case ChainState::kAfterThis:
      context.W().WriteSMemberValPtr(MemberIndex(*context.cls, name), name);
      return ChainState::kValue;
  }
  return state;
}

// Receiver (when it is not on the stack yet), arguments, source point.
// The point names the call's own name, so a run-time error in the call
// is shown there and a stack line names the call it came through.
std::int32_t CallPrologue(TContext& context, bool push_this, TResList& args) {
  const std::int32_t at = context.placeOffset >= 0 ? context.placeOffset : context.sourceOffset;
  if (push_this) context.W().WritePushThis();
  std::int32_t argc = args.Compile(context);
  context.W().WritePoint(context.classPath, at);
  return argc;
}

void SuperConstructorCall(TContext& context, bool push_this, TResList& args) {
  TRTTI* super = context.cls->superClass;
  TFunction* ctor = super ? GetConstructor(super) : nullptr;
  if (!ctor) CompileError(context, MessageText(Msg::kUndefinedSuperMethod, {"constructor"}));
  std::int32_t argc = CallPrologue(context, push_this, args);
  context.W().WriteSuperCall(ctor->handle(), argc, "constructor");
}

// A call of the current object's own method, by table position when it
// is bytecode (so that a subclass's override runs), or of a native.
void OwnMethodCall(TContext& context, bool push_this, const std::string& name, TResList& args) {
  TFunction* fn = FindMethodByName(context.cls, name);
  if (!fn) CompileError(context, MessageText(Msg::kUndefinedMethod, {name}));
  std::int32_t argc = CallPrologue(context, push_this, args);
  if (IsNormalFunction(fn)) {
    context.W().WriteSCall(IndexOfMethod(context.cls, name), argc, name);
  } else {
    context.W().WriteNativeCall(fn->handle(), argc, name);
  }
}

void SuperMethodCall(TContext& context, const std::string& name, TResList& args) {
  TRTTI* super = context.cls->superClass;
  TFunction* fn = super ? FindMethodByName(super, name) : nullptr;
  if (!fn) CompileError(context, MessageText(Msg::kUndefinedSuperMethod, {name}));
  if (!IsNormalFunction(fn)) {
    CompileError(context, MessageText(Msg::kNativeThroughSuper, {name}));
  }
  std::int32_t argc = CallPrologue(context, true, args);
  context.W().WriteSuperCall(fn->handle(), argc, name);
}

void CallElement(TContext& context, ChainState state, const std::string& name, TResList& args) {
  if (context.addressMode) CompileError(context, MessageText(Msg::kCallLeftOfAssignment));
  switch (state) {
    case ChainState::kValue: {
      std::int32_t argc = CallPrologue(context, false, args);
      context.W().WriteDCall(name, argc);
      return;
    }
    case ChainState::kStart:
    case ChainState::kAfterThis: {
      bool push_this = state == ChainState::kStart;
      if (name == "super") {
        SuperConstructorCall(context, push_this, args);
      } else {
        OwnMethodCall(context, push_this, name, args);
      }
      return;
    }
    case ChainState::kAfterSuper:
      SuperMethodCall(context, name, args);
      return;
    case ChainState::kResource:
      // A resource is no object: there is nothing to call a method on.
      CompileError(context, MessageText(Msg::kResourceIsNoValue));
  }
}

}  // namespace

// Address mode, as the parent set it, applies to the last element only.
int G_LVal::Compile(TContext& context) {
  const bool mode = context.addressMode;
  context.chainState = ChainState::kStart;
  const TResList& more = ListAt(*this, 1);
  context.addressMode = more.Count() == 0 && mode;
  CompileAt(*this, 0, context);
  for (std::size_t i = 1; i < more.Count(); i += 2) {
    context.addressMode = i + 1 == more.Count() && mode;
    CompileAt(more, i, context);
  }
  context.addressMode = mode;
  if (context.chainState == ChainState::kResource) {
    CompileError(context, MessageText(Msg::kResourceIsNoValue));
  }
  if (context.chainState == ChainState::kAfterSuper) {
    // "super" alone would leave nothing on the stack.
    CompileError(context, MessageText(Msg::kOnlyCallAfterSuper, {"super"}));
  }
  return 0;
}

int G_LValE::Compile(TContext& context) {
  const std::string name = TextAt(*this, 0);
  MarkPlace(context, TokenAt(*this, 0));
  const ChainState state = context.chainState;
  const TResList& call = ListAt(*this, 1);
  if (call.Count() > 0) {
    CallElement(context, state, name, ListAt(call, 1));
    context.chainState = ChainState::kValue;
    return 0;
  }
  ChainState now = NameElement(context, state, name);
  if (now == ChainState::kResource) {
    if (Value* slot = context.resource->ValuePtr()) {
      context.W().WritePush(Value::SlotRef(VmArena().OffsetOf(slot)), context.resource->Name());
      now = ChainState::kValue;
    }
  }
  if (!context.addressMode && now == ChainState::kValue) context.W().WriteDeref();
  context.chainState = now;
  return 0;
}

}  // namespace zarvo
