// Code generation of expressions (name chains have their own file).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "lang/compile_context.h"
#include "lang/compile_error.h"
#include "platform/message_catalogue.h"
#include "res/resource_naming.h"
#include "lang/string_unescape.h"
#include "lang/syntax_access.h"
#include "lang/syntax_tree.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

// A short-circuit chain: after each operand but the last, a jump that
// leaves the operand's value and skips to the end when it decides the
// result.
template <void (TProgWriter::*Jump)(std::int32_t)>
void CompileShortCircuit(const TResList& node, TContext& context) {
  // Node 0 is the first operand and list 1 alternates operator token and operand, so the operands
  // sit at odd indices 1, 3, and so on; a||b||c gives four pair entries and two jumps.
  TProgWriter& w = context.W();
  CompileAt(node, 0, context);
  const TResList& pairs = ListAt(node, 1);
  if (pairs.Count() == 0) return;
  std::vector<std::int32_t> jumps;
  for (std::size_t i = 1; i < pairs.Count(); i += 2) {
    // Each jump is written with offset 0 as a placeholder, and its position is kept so it can be
    // patched once the end is known.
    jumps.push_back(w.GetPos());
    (w.*Jump)(0);
    CompileAt(pairs, i, context);
  }
  // The end is the first position past the last operand; each recorded jump is rewritten with the
  // relative offset to land there.
  std::int32_t end = w.GetPos();
  for (std::int32_t at : jumps) PatchJump<Jump>(w, at, end);
}

// A left-associative chain of binary operators.
void CompileOperatorChain(const TResList& node, TContext& context) {
  // Each operand is pushed before its operator, so a - b - c emits a, b, -, c, -, which gives (a -
  // b) - c.
  CompileAt(node, 0, context);
  const TResList& pairs = ListAt(node, 1);
  for (std::size_t i = 0; i + 1 < pairs.Count(); i += 2) {
    CompileAt(pairs, i + 1, context);
    context.W().WriteOperator(TextAt(pairs, i));
  }
}

[[noreturn]] void NumberOutOfRange(const TContext& context, const std::string& text) {
  CompileError(context, MessageText(Msg::kNumberOutOfRange, {text}));
}

void CompileNumber(const std::string& text, TContext& context) {
  // errno is cleared first because strtod and strtoll only set it on failure; a leftover ERANGE
  // would reject a valid literal.
  errno = 0;
  // A literal with a dot becomes a float; any other literal is read as a decimal integer.
  if (text.find('.') != std::string::npos) {
    double value = std::strtod(text.c_str(), nullptr);
    // The value must fit a float because a float is pushed, so a double beyond the float maximum
    // is rejected before the narrowing cast.
    if (errno == ERANGE || std::fabs(value) > std::numeric_limits<float>::max()) NumberOutOfRange(context, text);
    context.W().WritePushFloat(static_cast<float>(value));
    return;
  }
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // A value above 2147483647, such as 3000000000, is rejected before the narrowing to 32 bits.
  if (errno == ERANGE || value > std::numeric_limits<std::int32_t>::max()) NumberOutOfRange(context, text);
  context.W().WritePushInt(static_cast<std::int32_t>(value));
}

}  // namespace

// Child 0 is an optional target with its operator text at index 1; without a target the expression
// is child 1 alone and its result is returned.
int G_Expr::Compile(TContext& context) {
  const TResList& target = ListAt(*this, 0);
  if (target.Count() == 0) return CompileAt(*this, 1, context);
  {
    // The scope makes the target leave a pointer to its slot; the right-hand side then compiles in
    // the mode that was set before.
    AddressMode pointer(context, true);
    CompileAt(target, 0, context);
  }
  CompileAt(*this, 1, context);
  context.W().WriteOperator(TextAt(target, 1));
  return 0;
}

int G_RVal::Compile(TContext& context) {
  CompileShortCircuit<&TProgWriter::WriteJumpOr>(*this, context);
  return 0;
}

int G_OrEx::Compile(TContext& context) {
  CompileShortCircuit<&TProgWriter::WriteJumpAnd>(*this, context);
  return 0;
}

int G_AndEx::Compile(TContext& context) {
  CompileOperatorChain(*this, context);
  return 0;
}

int G_CompEx::Compile(TContext& context) {
  CompileOperatorChain(*this, context);
  return 0;
}

int G_ASEx::Compile(TContext& context) {
  CompileOperatorChain(*this, context);
  return 0;
}

int G_IsEx::Compile(TContext& context) {
  CompileAt(*this, 0, context);
  const TResList& test = ListAt(*this, 1);
  // Without an "is" part the value is left as it is.
  if (test.Count() == 0) return 0;
  CompileAt(test, 1, context);
  // Child 1 of the test is compiled for its effect on context.resource, which must be a class;
  // CompileError does not return, so cls is non-null below.
  auto* cls = dynamic_cast<TRTTI*>(context.resource);
  if (!cls) CompileError(context, MessageText(Msg::kNotAClassAfterIs));
  context.W().WriteIs(cls->handle(), DottedPathOf(*cls));
  return 0;
}

int G_MDEx::Compile(TContext& context) {
  CompileAt(*this, 1, context);
  const TResList& prefix = ListAt(*this, 0);
  if (prefix.Count() == 0) return 0;
  // The operand is already pushed; "-" negates it, and any other prefix writes a not.
  if (TextAt(prefix, 0) == "-") {
    context.W().WriteNeg();
  } else {
    context.W().WriteNot();
  }
  return 0;
}

// x++ is exactly x += 1.
int G_IncEx::Compile(TContext& context) {
  const TResList& postfix = ListAt(*this, 1);
  // Without a postfix this is just the operand.
  if (postfix.Count() == 0) return CompileAt(*this, 0, context);
  AddressMode pointer(context, true);
  CompileAt(*this, 0, context);
  context.W().WritePushInt(1);
  // Any postfix other than "++" is taken as a decrement.
  context.W().WriteOperator(TextAt(postfix, 0) == "++" ? "+=" : "-=");
  return 0;
}

int G_Par::Compile(TContext& context) { return CompileAt(*this, 1, context); }

// The constructor's result replaces the placeholder pushed first.
int G_NewObj::Compile(TContext& context) {
  // The placeholder sits beneath the arguments.
  context.W().WritePushFloat(0);
  // Child 3 is the argument list, whose Compile returns the argument count.
  std::int32_t argc = CompileAt(*this, 3, context);
  CompileAt(*this, 1, context);
  // Two separate errors: no resource found by that name, or a resource that is no class, whose
  // type name is reported.
  if (!context.resource) CompileError(context, MessageText(Msg::kNewNamesNothing, {context.resourceName}));
  auto* cls = dynamic_cast<TRTTI*>(context.resource);
  if (!cls) {
    CompileError(context,
                 MessageText(Msg::kNewNamesNoClass, {context.resourceName, ResourceTypeName(*context.resource)}));
  }
  context.W().WriteConstructor(cls->handle(), DottedPathOf(*cls), argc);
  return 0;
}

int G_ArgList::Compile(TContext& context) {
  // An empty list means zero arguments; otherwise list 1 alternates separator and argument, so
  // f(a, b, c) has four entries there and the answer is 3.
  if (Count() == 0) return 0;
  CompileAt(*this, 0, context);
  std::int32_t argc = 1;
  const TResList& more = ListAt(*this, 1);
  for (std::size_t i = 1; i < more.Count(); i += 2) {
    CompileAt(more, i, context);
    ++argc;
  }
  return argc;
}

// Resolves a.b.c at the root; emits nothing.
int G_ResourceVal::Compile(TContext& context) {
  std::string text = TextAt(*this, 0);
  MarkPlace(context, TokenAt(*this, 0));
  const TResList& more = ListAt(*this, 1);
  // Every following token text is appended, so the looked-up name keeps the separators the tokens
  // hold; with no root the result is null.
  for (std::size_t i = 0; i < more.Count(); ++i) text += TextAt(more, i);
  context.resource = context.resourceRoot ? context.resourceRoot->Lookup(text) : nullptr;
  context.resourceName = std::move(text);
  return 0;
}

int G_Const::Compile(TContext& context) {
  const TLexElem& token = TokenAt(*this, 0);
  MarkPlace(context, token);
  std::string text = token.Text();
  if (text == "null") {
    context.W().WritePush(Value::Null(), "");
  } else if (!text.empty() && text[0] == '"') {
    // The first and last characters, the quotes, are stripped before unescaping.
    context.W().WritePushString(UnescapeString(std::string_view(text).substr(1, text.size() - 2)));
  } else {
    CompileNumber(text, context);
  }
  return 0;
}

int G_This::Compile(TContext& context) {
  context.W().WritePushThis();
  return 0;
}

}  // namespace zarvo
