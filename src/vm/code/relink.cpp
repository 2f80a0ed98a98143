/*
 * Rewrites the operand words of a code block so that they name the objects of the current run,
 * guided by the block's link records (kind, instruction address, text). Each record's text is
 * resolved by kind: value slots and class records through a LinkResolver, member and method
 * positions and function handles through the owning class or its superclass, and name ids through
 * the name table. The result is written at a fixed offset past the instruction's address. Any name
 * that fails to resolve ends the relink with an ECodeError. TreeLinkResolver answers both resolver
 * questions by looking up dotted names from the root resource.
 */
#include "vm/code/relink.h"

#include "bytecode/code_error.h"
#include "bytecode/opcode.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/resource_globals.h"
#include "vm/object/arena.h"
#include "vm/object/function.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

[[noreturn]] void NotFound(Msg kind, const std::string& name) {
  throw ECodeError(MessageText(Msg::kCachedNameNotFound, {MessageText(kind), name}));
}

}  // namespace

void Relink(TCompiledInfo& block, TRTTI* cls, LinkResolver& resolver) {
  for (const TCInfoElem& e : block.info) {
    // Point records, and Push records with empty text, carry nothing to relink.
    if (e.kind == Op_Point || (e.kind == Op_Push && e.text.empty())) continue;
    // Records of a loaded block were checked to sit on their instruction;
    // this guards the writes below for any other caller.
    auto set = [&](std::int32_t k, std::int32_t word) {
      // The whole 4-byte word at address + k must lie in the code: with a code length of 100 and k
      // = 8, the address may be at most 88.
      if (e.address < 0 || e.address > block.CodeLength() - k - 4)
        throw ECodeError("broken code block: link record outside the code at " + std::to_string(e.address));
      block.SetWordAt(e.address + k, word);
    };
    switch (e.kind) {
      case Op_Push: {
        Value* slot = resolver.ValueSlot(e.text);
        if (!slot) NotFound(Msg::kCachedValue, e.text);
        // The slot is named by its arena offset, packed into a slot-reference value whose two
        // words fill the operands at 4 and 8.
        const Value ref = Value::SlotRef(VmArena().OffsetOf(slot));
        set(4, static_cast<std::int32_t>(ref.Word0()));
        set(8, static_cast<std::int32_t>(ref.Word1()));
        break;
      }
      case Op_SMemberValPtr: {
        // The search runs from the end, so the last member of that name wins; a name not found is
        // appended, and its index is the new count minus one.
        std::int32_t index = cls->memberNames.FindFromEnd(Names().NameId(e.text));
        if (index < 0) {
          cls->memberNames.Add(e.text);
          index = cls->memberNames.Count() - 1;
        }
        set(4, index);
        break;
      }
      case Op_DMemberValPtr:
        set(4, Names().NameId(e.text));
        break;
      case Op_DCall:
        set(8, Names().NameId(e.text));
        break;
      case Op_SCall: {
        const std::int32_t index = IndexOfMethod(cls, e.text);
        if (index < 0) NotFound(Msg::kCachedMethod, e.text);
        set(8, index);
        break;
      }
      case Op_SuperCall: {
        TRTTI* super = cls->superClass;
        TFunction* fn = nullptr;
        if (super) {
          // Without a superclass fn stays null and the lookup fails.
          fn = e.text == "constructor"  ? GetConstructor(super)
               : e.text == "destructor" ? GetDestructor(super)
                                        : FindMethodByName(super, e.text);
        }
        if (!fn || !IsNormalFunction(fn)) NotFound(Msg::kCachedSuperMethod, e.text);
        set(8, static_cast<std::int32_t>(fn->handle()));
        break;
      }
      case Op_NativeCall: {
        TFunction* fn = FindMethodByName(cls, e.text);
        if (!fn || fn->Kind() != FunctionKind::kNative) NotFound(Msg::kCachedNativeMethod, e.text);
        set(8, static_cast<std::int32_t>(fn->handle()));
        break;
      }
      case Op_Constructor:
      case Op_Is: {
        TRTTI* named = resolver.ClassNamed(e.text);
        if (!named) NotFound(Msg::kCachedClass, e.text);
        set(e.kind == Op_Is ? 4 : 8, static_cast<std::int32_t>(named->handle()));
        break;
      }
      default:
        break;
    }
  }
}

namespace {

TResource* FindInTree(std::string_view dotted_name) {
  TResource* root = RootResource();
  return root ? root->Lookup(dotted_name) : nullptr;
}

}  // namespace

Value* TreeLinkResolver::ValueSlot(std::string_view dotted_name) {
  TResource* res = FindInTree(dotted_name);
  return res ? res->ValuePtr() : nullptr;
}

TRTTI* TreeLinkResolver::ClassNamed(std::string_view dotted_name) {
  // A resource of that name that is not a class record yields null.
  return dynamic_cast<TRTTI*>(FindInTree(dotted_name));
}

}  // namespace zarvo
