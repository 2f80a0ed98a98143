// Code generation of a whole class: the program, its extends clause and
// its member declarations.
#include "bytecode/code_fusion.h"
#include "lang/compile_context.h"
#include "lang/compile_error.h"
#include "lang/syntax_access.h"
#include "lang/syntax_tree.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/tree_stamp.h"
#include "vm/object/function.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

// The names of a parameter or variable list, in order.
std::vector<std::string> DeclaredNames(const TResList& names) {
  std::vector<std::string> out;
  if (names.Count() == 0) return out;
  out.push_back(TextAt(names, 0));
  const TResList& more = ListAt(names, 1);
  for (std::size_t i = 1; i < more.Count(); i += 2) out.push_back(TextAt(more, i));
  return out;
}

// Ends a block, fuses it, and hands it over.
std::unique_ptr<TCompiledInfo> FinishBlock(TContext& context) {
  context.W().WriteHalt();
  std::unique_ptr<TCompiledInfo> block = context.writer->Finish();
  context.writer.reset();
  FuseInstructions(*block);
  return block;
}

FunctionKind KindOfDeclaration(const std::string& keyword) {
  if (keyword == "constructor") return FunctionKind::kConstructor;
  if (keyword == "destructor") return FunctionKind::kDestructor;
  return FunctionKind::kNormal;
}

}  // namespace

// Declarations are compiled twice: the first pass creates every method, so
// that a body may call a method declared further down; the second compiles
// the bodies.  The top-level statements follow.
int G_Program::Compile(TContext& context) {
  TRTTI& cls = *context.cls;
  context.function = nullptr;
  context.pass = 1;
  CompileAt(*this, 0, context);
  if (context.resource) {
    auto* super = static_cast<TRTTI*>(context.resource);
    // Compiled later, once the superclass is.  Only a compiled superclass is
    // linked, so that classes extending each other never form a cycle.
    if (!super->compiled) return 0;
    cls.superClass = super;
    InheritMethods(&cls);
  }
  const TResList& members = ListAt(*this, 1);
  for (std::size_t i = 0; i < members.Count(); ++i) CompileAt(members, i, context);
  context.pass = 2;
  InheritMembers(&cls);
  for (std::size_t i = 0; i < members.Count(); ++i) CompileAt(members, i, context);

  context.writer = std::make_unique<TProgWriter>();
  context.function = nullptr;
  const TResList& statements = ListAt(*this, 2);
  for (std::size_t i = 0; i < statements.Count(); ++i) CompileAt(statements, i, context);
  context.W().WritePushFloat(0);
  cls.code = FinishBlock(context);
  cls.compiled = true;
  TreeChanged();
  return 0;
}

// Only a class can be extended; anything else is reported like a name
// that names nothing.
int G_Extends::Compile(TContext& context) {
  context.resource = nullptr;
  if (Count() == 0) return 0;
  CompileAt(*this, 1, context);
  if (!dynamic_cast<TRTTI*>(context.resource)) {
    CompileError(context, MessageText(Msg::kUndefined, {context.resourceName}));
  }
  return 0;
}

// A body that ends without return returns the current object.
int G_FuncDecl::Compile(TContext& context) {
  TRTTI& cls = *context.cls;
  const std::string name = TextAt(*this, 1);
  MarkPlace(context, TokenAt(*this, 1));
  if (context.pass == 1) {
    TFunction* fn = NewFunction(KindOfDeclaration(TextAt(*this, 0)), &cls, Names().NameId(name));
    context.function = static_cast<TNormalFunction*>(fn);
    DefineMethod(&cls, fn);
    return 0;
  }
  TFunction* found = FindMethodByName(&cls, name);
  if (!IsNormalFunction(found)) CompileError(context, MessageText(Msg::kUndefinedMethod, {name}));
  auto* fn = static_cast<TNormalFunction*>(found);
  // A method declared twice is the later declaration (it took the earlier
  // one's place); each declaration compiles into it afresh.
  fn->paramNames.clear();
  fn->localNames.clear();
  context.function = fn;
  context.writer = std::make_unique<TProgWriter>();
  CompileAt(*this, 3, context);
  CompileAt(*this, 5, context);
  context.W().WritePushThis();
  context.W().WriteRet();
  fn->code = FinishBlock(context);
  return 0;
}

// Appended even when a method of that name exists; the routine is bound
// later.
int G_NativeDecl::Compile(TContext& context) {
  if (context.pass != 1) return 0;
  AddMethod(context.cls, NewFunction(FunctionKind::kNative, context.cls, Names().NameId(TextAt(*this, 1))));
  return 0;
}

int G_VArgList::Compile(TContext& context) {
  for (std::string& name : DeclaredNames(*this)) context.function->paramNames.push_back(std::move(name));
  return 0;
}

int G_VarBlock::Compile(TContext& context) {
  const TResList& declarations = ListAt(*this, 1);
  for (std::size_t i = 0; i < declarations.Count(); ++i) CompileAt(declarations, i, context);
  const TResList& statements = ListAt(*this, 2);
  for (std::size_t i = 0; i < statements.Count(); ++i) CompileAt(statements, i, context);
  return 0;
}

int G_VarDecl::Compile(TContext& context) {
  for (std::string& name : DeclaredNames(ListAt(*this, 1))) context.function->localNames.push_back(std::move(name));
  return 0;
}

}  // namespace zarvo
