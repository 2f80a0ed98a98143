#pragma once

#include <memory>
#include <string_view>

#include "lang/result_list.h"

namespace zarvo {

// The syntax-tree classes: one per construct of the language's grammar.
// Item positions inside each list follow the grammar rule's children, one
// item per child and repetition: a token for a terminal, the chosen node
// for a reference to an alternatives rule (Sentence, Una), and a nested
// `G_Err` list for an unnamed group (empty when an optional group matched
// nothing).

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

class G_Program : public SyntaxNode<G_Program> {
 public:
  static constexpr const char* kClassName = "G_Program";
  int Compile(TContext& context) override;
};

class G_Extends : public SyntaxNode<G_Extends> {
 public:
  static constexpr const char* kClassName = "G_Extends";
  int Compile(TContext& context) override;
};

class G_Sentence : public SyntaxNode<G_Sentence> {
 public:
  static constexpr const char* kClassName = "G_Sentence";
  // Sentence is an alternatives rule: never in a tree; forwards to item 0.
  int Compile(TContext& context) override;
};

class G_ExprS : public SyntaxNode<G_ExprS> {
 public:
  static constexpr const char* kClassName = "G_ExprS";
  int Compile(TContext& context) override;
};

class G_Expr : public SyntaxNode<G_Expr> {
 public:
  static constexpr const char* kClassName = "G_Expr";
  int Compile(TContext& context) override;
};

class G_RVal : public SyntaxNode<G_RVal> {
 public:
  static constexpr const char* kClassName = "G_RVal";
  int Compile(TContext& context) override;
};

class G_OrEx : public SyntaxNode<G_OrEx> {
 public:
  static constexpr const char* kClassName = "G_OrEx";
  int Compile(TContext& context) override;
};

class G_AndEx : public SyntaxNode<G_AndEx> {
 public:
  static constexpr const char* kClassName = "G_AndEx";
  int Compile(TContext& context) override;
};

class G_CompEx : public SyntaxNode<G_CompEx> {
 public:
  static constexpr const char* kClassName = "G_CompEx";
  int Compile(TContext& context) override;
};

class G_IsEx : public SyntaxNode<G_IsEx> {
 public:
  static constexpr const char* kClassName = "G_IsEx";
  int Compile(TContext& context) override;
};

class G_ASEx : public SyntaxNode<G_ASEx> {
 public:
  static constexpr const char* kClassName = "G_ASEx";
  int Compile(TContext& context) override;
};

class G_IncEx : public SyntaxNode<G_IncEx> {
 public:
  static constexpr const char* kClassName = "G_IncEx";
  int Compile(TContext& context) override;
};

class G_MDEx : public SyntaxNode<G_MDEx> {
 public:
  static constexpr const char* kClassName = "G_MDEx";
  int Compile(TContext& context) override;
};

class G_Una : public SyntaxNode<G_Una> {
 public:
  static constexpr const char* kClassName = "G_Una";
  // Una is an alternatives rule: never in a tree; forwards to item 0.
  int Compile(TContext& context) override;
};

class G_Par : public SyntaxNode<G_Par> {
 public:
  static constexpr const char* kClassName = "G_Par";
  int Compile(TContext& context) override;
};

class G_Const : public SyntaxNode<G_Const> {
 public:
  static constexpr const char* kClassName = "G_Const";
  int Compile(TContext& context) override;
};

class G_This : public SyntaxNode<G_This> {
 public:
  static constexpr const char* kClassName = "G_This";
  int Compile(TContext& context) override;
  // No rule makes one; it stands for the current object.
};

class G_NewObj : public SyntaxNode<G_NewObj> {
 public:
  static constexpr const char* kClassName = "G_NewObj";
  int Compile(TContext& context) override;
};

class G_ResourceVal : public SyntaxNode<G_ResourceVal> {
 public:
  static constexpr const char* kClassName = "G_ResourceVal";
  int Compile(TContext& context) override;
};

class G_LVal : public SyntaxNode<G_LVal> {
 public:
  static constexpr const char* kClassName = "G_LVal";
  int Compile(TContext& context) override;
};

class G_LValE : public SyntaxNode<G_LValE> {
 public:
  static constexpr const char* kClassName = "G_LValE";
  int Compile(TContext& context) override;
};

class G_ArgList : public SyntaxNode<G_ArgList> {
 public:
  static constexpr const char* kClassName = "G_ArgList";
  int Compile(TContext& context) override;
};

class G_Block : public SyntaxNode<G_Block> {
 public:
  static constexpr const char* kClassName = "G_Block";
  int Compile(TContext& context) override;
};

class G_While : public SyntaxNode<G_While> {
 public:
  static constexpr const char* kClassName = "G_While";
  int Compile(TContext& context) override;
};

class G_For : public SyntaxNode<G_For> {
 public:
  static constexpr const char* kClassName = "G_For";
  int Compile(TContext& context) override;
};

class G_Forin : public SyntaxNode<G_Forin> {
 public:
  static constexpr const char* kClassName = "G_Forin";
  int Compile(TContext& context) override;
};

class G_If : public SyntaxNode<G_If> {
 public:
  static constexpr const char* kClassName = "G_If";
  int Compile(TContext& context) override;
};

class G_Break : public SyntaxNode<G_Break> {
 public:
  static constexpr const char* kClassName = "G_Break";
  int Compile(TContext& context) override;
};

class G_Return : public SyntaxNode<G_Return> {
 public:
  static constexpr const char* kClassName = "G_Return";
  int Compile(TContext& context) override;
};

class G_FuncDecl : public SyntaxNode<G_FuncDecl> {
 public:
  static constexpr const char* kClassName = "G_FuncDecl";
  int Compile(TContext& context) override;
};

class G_NativeDecl : public SyntaxNode<G_NativeDecl> {
 public:
  static constexpr const char* kClassName = "G_NativeDecl";
  int Compile(TContext& context) override;
};

class G_VArgList : public SyntaxNode<G_VArgList> {
 public:
  static constexpr const char* kClassName = "G_VArgList";
  int Compile(TContext& context) override;
};

class G_VarBlock : public SyntaxNode<G_VarBlock> {
 public:
  static constexpr const char* kClassName = "G_VarBlock";
  int Compile(TContext& context) override;
};

class G_VarDecl : public SyntaxNode<G_VarDecl> {
 public:
  static constexpr const char* kClassName = "G_VarDecl";
  int Compile(TContext& context) override;
};

// The syntax-tree class for a grammar node's name: the grammar engine's
// `OnCreateList` handler.  "Comment" is a plain `TResList`; unknown names
// and the empty name of unnamed groups give `G_Err`.
std::unique_ptr<TResList> CreateSyntaxList(std::string_view name);

}  // namespace zarvo
