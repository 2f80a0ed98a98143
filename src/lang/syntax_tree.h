#pragma once

#include <memory>
#include <string_view>

#include "lang/result_list.h"

namespace zarvo {

// The syntax-tree classes: one per construct of the language's grammar.
// Item positions inside each list follow the grammar rule's children, one
// item per child and repetition: a token for a terminal, the chosen node
// for a reference to an alternatives rule (Sentence, Una), and a nested
// `G_Err` list for an unnamed group (or, when an optional group matched
// nothing, an empty item that reads as an empty `G_Err`: EmptyGroup).

// Supplies the per-class operations the parser needs.
template <class Self>
class SyntaxNode : public TResList {
 public:
  std::unique_ptr<TResList> NewEmpty() const override { return std::make_unique<Self>(); }
  const char* ClassName() const override { return Self::kClassName; }
};

// A container for a group's items; it has no code of its own.
class G_Err : public SyntaxNode<G_Err> {
 public:
  static constexpr const char* kClassName = "G_Err";
  int Compile(TContext& context) override;
};

// Every syntax-tree class, by the grammar's node name: the class G_<name>
// and the parser's way to make one both come from this table.
#define ZARVO_SYNTAX_NODES(X) \
  X(Program) \
  X(Extends) \
  X(Sentence)  /* alternatives rule: never in a tree; forwards to item 0 */ \
  X(ExprS) \
  X(Expr) \
  X(RVal) \
  X(OrEx) \
  X(AndEx) \
  X(CompEx) \
  X(IsEx) \
  X(ASEx) \
  X(IncEx) \
  X(MDEx) \
  X(Una)  /* alternatives rule: never in a tree; forwards to item 0 */ \
  X(Par) \
  X(Const) \
  X(This)  /* no rule makes one; it stands for the current object */ \
  X(NewObj) \
  X(ResourceVal) \
  X(LVal) \
  X(LValE) \
  X(ArgList) \
  X(Block) \
  X(While) \
  X(For) \
  X(Forin) \
  X(If) \
  X(Break) \
  X(Return) \
  X(FuncDecl) \
  X(NativeDecl) \
  X(VArgList) \
  X(VarBlock) \
  X(VarDecl)

#define ZARVO_SYNTAX_NODE_CLASS(name)                              \
  class G_##name : public SyntaxNode<G_##name> {                   \
   public:                                                         \
    static constexpr const char* kClassName = "G_" #name;          \
    int Compile(TContext& context) override;                       \
  };
ZARVO_SYNTAX_NODES(ZARVO_SYNTAX_NODE_CLASS)
#undef ZARVO_SYNTAX_NODE_CLASS

// The empty group that an empty item stands for: one for the program, never
// changed.
namespace detail {
extern G_Err empty_group;
}
inline G_Err& EmptyGroup() { return detail::empty_group; }

// The syntax-tree class for a grammar node's name: the grammar engine's
// `OnCreateList` handler.  "Comment" is a plain `TResList`; unknown names
// and the empty name of unnamed groups give `G_Err`.
std::unique_ptr<TResList> CreateSyntaxList(std::string_view name);

}  // namespace zarvo
