#pragma once

#include "vm/object/value.h"

namespace zarvo {

// How the two-operand instructions combine cells.  L is the operand pushed
// first, R the one on top of the stack.

enum class ArithOp { kAdd, kSub, kMul, kDiv, kMod };
enum class CompoundOp { kAddSubst, kSubSubst };
enum class CompareOp { kGT, kGTE, kLT, kLTE, kEQ, kNEQ };

// Leaves the result in *l (releasing what *l held when it is replaced) and
// then releases R, whose slot the caller drops.  Integer division or
// remainder by zero raises a run-time error.
void Arithmetic(ArithOp op, Value* l, Value* r);

// `+=` and `-=`: combines the variable's cell *t with R in place.  R is not
// released; it stays the caller's.
void CompoundAssign(CompoundOp op, Value* t, const Value& r);

// Releases both operands, then replaces *l (without a further release) by
// the float 1.0 when the relation holds, else 0.0.
void Compare(CompareOp op, Value* l, Value* r);

}  // namespace zarvo
