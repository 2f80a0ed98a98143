// Code generation of statements.
#include "lang/compile_context.h"
#include "lang/syntax_access.h"
#include "lang/syntax_tree.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

// The list of a loop's break jumps, active while the loop's body compiles;
// the enclosing loop's list is back afterwards, even after an error.
class LoopBreaks {
 public:
  explicit LoopBreaks(TContext& context) : context_(context), outer_(context.breakList) {
    context_.breakList = &breaks_;
  }
  ~LoopBreaks() { context_.breakList = outer_; }
  LoopBreaks(const LoopBreaks&) = delete;
  LoopBreaks& operator=(const LoopBreaks&) = delete;

  // Points every break at `target`.
  void PatchTo(std::int32_t target) {
    for (std::int32_t at : breaks_) PatchJump<&TProgWriter::WriteJump>(context_.W(), at, target);
  }

 private:
  TContext& context_;
  std::vector<std::int32_t>* outer_;
  std::vector<std::int32_t> breaks_;
};

// Compiles `statements`, a group of statement nodes, in order.
void CompileEach(const TResList& statements, TContext& context) {
  for (std::size_t i = 0; i < statements.Count(); ++i) CompileAt(statements, i, context);
}

// Records a source point at the start of a statement: a run-time error in
// it that no finer point covers is shown there.
void PointAt(TContext& context, const TLexElem* first) {
  if (first) context.W().WritePoint(context.classPath, static_cast<std::int32_t>(first->start - context.source));
}

}  // namespace

// Each statement notes where its ";" is (compile errors report that
// offset) and where it starts (run-time errors point there).
int G_ExprS::Compile(TContext& context) {
  context.addressMode = false;
  context.sourceOffset = static_cast<std::int32_t>(TokenAt(*this, 1).start - context.source);
  PointAt(context, FirstToken(*this));
  CompileAt(*this, 0, context);
  context.W().WritePop();
  return 0;
}

int G_Block::Compile(TContext& context) {
  CompileEach(ListAt(*this, 1), context);
  return 0;
}

int G_Return::Compile(TContext& context) {
  PointAt(context, &TokenAt(*this, 0));
  if (HasItems(*this, 1)) {
    CompileAt(ListAt(*this, 1), 0, context);
  } else {
    context.W().WritePushThis();
  }
  context.W().WriteRet();
  return 0;
}

// Outside a loop a break does nothing.
int G_Break::Compile(TContext& context) {
  if (context.breakList) {
    context.breakList->push_back(context.W().GetPos());
    context.W().WriteJump(0);
  }
  return 0;
}

// The jump over the else part is there even without one.
int G_If::Compile(TContext& context) {
  TProgWriter& w = context.W();
  PointAt(context, &TokenAt(*this, 0));
  CompileAt(*this, 2, context);
  std::int32_t j1 = w.GetPos();
  w.WriteJumpZero(0);
  CompileAt(*this, 4, context);
  std::int32_t j2 = w.GetPos();
  w.WriteJump(0);
  PatchJump<&TProgWriter::WriteJumpZero>(w, j1, w.GetPos());
  if (HasItems(*this, 5)) CompileAt(ListAt(*this, 5), 1, context);
  PatchJump<&TProgWriter::WriteJump>(w, j2, w.GetPos());
  return 0;
}

namespace {

// while and the three-clause for: test at the top, body, step, back.
void CompileLoop(const TResList& node, TContext& context, std::size_t condition, std::size_t body,
                 TResList* step) {
  TProgWriter& w = context.W();
  LoopBreaks breaks(context);
  std::int32_t top = w.GetPos();
  PointAt(context, &TokenAt(node, 0));
  CompileAt(node, condition, context);
  std::int32_t exit_jump = w.GetPos();
  w.WriteJumpZero(0);
  CompileAt(node, body, context);
  if (step) {
    PointAt(context, &TokenAt(node, 0));
    step->Compile(context);
    w.WritePop();
  }
  w.WriteJump(top - w.GetPos());
  std::int32_t end = w.GetPos();
  PatchJump<&TProgWriter::WriteJumpZero>(w, exit_jump, end);
  breaks.PatchTo(end);
}

}  // namespace

int G_While::Compile(TContext& context) {
  CompileLoop(*this, context, 2, 4, nullptr);
  return 0;
}

int G_For::Compile(TContext& context) {
  CompileAt(*this, 2, context);
  context.W().WritePop();
  CompileLoop(*this, context, 4, 8, &ListAt(*this, 6));
  return 0;
}

// Exhaustion and break both land on the ClearForIn.
int G_Forin::Compile(TContext& context) {
  TProgWriter& w = context.W();
  LoopBreaks breaks(context);
  PointAt(context, &TokenAt(*this, 0));
  {
    AddressMode pointer(context, true);  // the loop variable's slot
    CompileAt(*this, 2, context);
  }
  CompileAt(*this, 4, context);
  w.WriteInitForIn();
  std::int32_t top = w.GetPos();
  w.WriteDoForIn(0);
  CompileAt(*this, 6, context);
  w.WriteJump(top - w.GetPos());
  std::int32_t end = w.GetPos();
  PatchJump<&TProgWriter::WriteDoForIn>(w, top, end);
  breaks.PatchTo(end);
  w.WriteClearForIn();
  return 0;
}

}  // namespace zarvo
