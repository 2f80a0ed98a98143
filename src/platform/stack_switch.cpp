#include "platform/stack_switch.h"

#include <cstddef>

#if defined(__x86_64__) && defined(__ELF__)

// The switch itself: keep the old stack pointer in the frame pointer, move
// to the new stack, call, move back.  The unwind notes say where the
// caller's frame is, so debuggers and sanitizer reports walk from the new
// stack back into the old.
extern "C" void zarvo_call_on_stack(void* arg, void (*fn)(void*), void* top);
asm(R"(
    .text
    .p2align 4
    .globl zarvo_call_on_stack
    .hidden zarvo_call_on_stack
    .type zarvo_call_on_stack, @function
zarvo_call_on_stack:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdx, %rsp
    callq *%rsi
    movq %rbp, %rsp
    .cfi_def_cfa_register %rsp
    popq %rbp
    .cfi_def_cfa_offset 8
    retq
    .cfi_endproc
    .size zarvo_call_on_stack, .-zarvo_call_on_stack
)");

namespace zarvo {

bool CallOnStack(void* low, std::size_t size, void (*fn)(void*), void* arg) {
  zarvo_call_on_stack(arg, fn, static_cast<char*>(low) + size);
  return true;
}

}  // namespace zarvo

#else

// Elsewhere the system's user contexts do the switch.
#include <ucontext.h>

namespace zarvo {
namespace {

// makecontext passes no pointer portably.
thread_local void (*pending_fn)(void*) = nullptr;
thread_local void* pending_arg = nullptr;

void Start() { pending_fn(pending_arg); }

}  // namespace

bool CallOnStack(void* low, std::size_t size, void (*fn)(void*), void* arg) {
  ucontext_t caller{}, side{};
  if (getcontext(&side) != 0) return false;
  side.uc_stack.ss_sp = low;
  side.uc_stack.ss_size = size;
  side.uc_link = &caller;
  makecontext(&side, &Start, 0);
  pending_fn = fn;
  pending_arg = arg;
  return swapcontext(&caller, &side) == 0;
}

}  // namespace zarvo

#endif
