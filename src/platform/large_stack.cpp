#include "platform/large_stack.h"

#include "platform/address_sanitizer.h"
#include "platform/stack_switch.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <utility>

// AddressSanitizer keeps its own picture of which stack a thread runs on; a
// switch to another stack has to be announced to it, or it takes the frames
// there for wild accesses.
#ifdef ZARVO_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace zarvo {
namespace {

void StartSwitch(void** fake_stack, const void* bottom, std::size_t size) {
#ifdef ZARVO_ADDRESS_SANITIZER
  __sanitizer_start_switch_fiber(fake_stack, bottom, size);
#else
  (void)fake_stack, (void)bottom, (void)size;
#endif
}

void FinishSwitch(void* fake_stack, const void** bottom, std::size_t* size) {
#ifdef ZARVO_ADDRESS_SANITIZER
  __sanitizer_finish_switch_fiber(fake_stack, bottom, size);
#else
  (void)fake_stack, (void)bottom, (void)size;
#endif
}

class SideStack;

// The side stack whose work is running on this thread, if any.
thread_local SideStack* running_on = nullptr;

// A second stack of kLargeStackBytes for one thread, made on the thread's
// first need and kept for its life, that work runs on in the same thread:
// the caller's frames wait below on the thread's own stack.  Switching
// stacks within a thread costs about as much as a call; handing the work to
// another thread and waking it cost a context switch each way, which for a
// short source was more than the parse.
class SideStack {
 public:
  SideStack() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    guard_ = page > 0 ? page : 4096;
    void* p = mmap(nullptr, guard_ + kLargeStackBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return;
    // An overflow past the end faults on the guard page instead of running
    // into whatever lies below.
    if (mprotect(p, guard_, PROT_NONE) != 0) {
      munmap(p, guard_ + kLargeStackBytes);
      return;
    }
    mapping_ = static_cast<std::byte*>(p);
  }
  ~SideStack() {
    if (mapping_ != nullptr) munmap(mapping_, guard_ + kLargeStackBytes);
  }
  SideStack(const SideStack&) = delete;
  SideStack& operator=(const SideStack&) = delete;

  bool Usable() const { return mapping_ != nullptr; }
  // The lowest address work on this stack may use.
  std::uintptr_t Lowest() const { return reinterpret_cast<std::uintptr_t>(mapping_ + guard_); }

  // False when the switch could not be made; `work` has not run then.
  bool Run(const std::function<void()>& work) {
    job_ = &work;
    error_ = nullptr;
    running_on = this;
    void* caller_fake_stack = nullptr;
    StartSwitch(&caller_fake_stack, mapping_ + guard_, kLargeStackBytes);
    const bool switched = CallOnStack(mapping_ + guard_, kLargeStackBytes, &SideStack::Enter, this);
    FinishSwitch(caller_fake_stack, nullptr, nullptr);
    job_ = nullptr;
    running_on = nullptr;
    if (!switched) return false;
    if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
    return true;
  }

 private:
  // The first frame on the side stack.
  static void Enter(void* side) {
    SideStack& self = *static_cast<SideStack*>(side);
    FinishSwitch(nullptr, &self.caller_bottom_, &self.caller_size_);
    try {
      (*self.job_)();
    } catch (...) {
      self.error_ = std::current_exception();
    }
    // The frames here are done with: nothing of them to keep.
    StartSwitch(nullptr, self.caller_bottom_, self.caller_size_);
  }

  std::byte* mapping_ = nullptr;
  std::size_t guard_ = 0;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr error_;
  const void* caller_bottom_ = nullptr;
  std::size_t caller_size_ = 0;
};

SideStack& ThreadSideStack() {
  thread_local SideStack stack;
  return stack;
}

}  // namespace

std::size_t StackHeadroom() {
  // The frame's own address, not a local's: a sanitizer may keep locals
  // elsewhere.
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (const SideStack* side = running_on) return here > side->Lowest() ? here - side->Lowest() : 0;
  // The lowest address of this thread's stack, as its limit allows; asked
  // once per thread (for the main thread the system reads it from a file).
  thread_local const std::uintptr_t lowest = [] {
    std::uintptr_t low = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* address = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &address, &size) == 0) low = reinterpret_cast<std::uintptr_t>(address);
      pthread_attr_destroy(&attr);
    }
    return low;
  }();
  return lowest != 0 && here > lowest ? here - lowest : 0;
}

void RunOnLargeStack(std::size_t stack_needed, const std::function<void()>& work) {
  if (StackHeadroom() >= stack_needed) {
    work();
    return;
  }
  // Work already on the side stack goes on where it is: there is no
  // larger one.
  if (running_on != nullptr) return work();
  SideStack& side = ThreadSideStack();
  if (!side.Usable() || !side.Run(work)) work();
}

}  // namespace zarvo
