#include "platform/large_stack.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

namespace zarvo {
namespace {

// One thread, made on first use and kept for the program's life, that runs
// one piece of work at a time for a waiting caller.
class StackWorker {
 public:
  StackWorker() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, kLargeStackBytes) == 0) {
      started_ = pthread_create(&thread_, &attr, &StackWorker::Main, this) == 0;
    }
    pthread_attr_destroy(&attr);
  }

  ~StackWorker() {
    if (!started_) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    pthread_join(thread_, nullptr);
  }

  StackWorker(const StackWorker&) = delete;
  StackWorker& operator=(const StackWorker&) = delete;

  bool Started() const { return started_; }
  bool OnWorker() const { return started_ && pthread_equal(pthread_self(), thread_) != 0; }

  void Run(const std::function<void()>& work) {
    std::lock_guard caller(callers_);  // one caller at a time
    std::unique_lock lock(mutex_);
    job_ = &work;
    done_ = false;
    wake_.notify_all();
    finished_.wait(lock, [this] { return done_; });
    if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
  }

 private:
  static void* Main(void* self) {
    static_cast<StackWorker*>(self)->Loop();
    return nullptr;
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
      if (stop_) return;
      const std::function<void()>* job = std::exchange(job_, nullptr);
      lock.unlock();
      std::exception_ptr error;
      try {
        (*job)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      done_ = true;
      finished_.notify_all();
    }
  }

  pthread_t thread_{};
  bool started_ = false;
  std::mutex callers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr error_;
  bool done_ = false;
  bool stop_ = false;
};

}  // namespace

std::size_t StackHeadroom() {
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
  // The frame's own address, not a local's: a sanitizer may keep locals
  // elsewhere.
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return lowest != 0 && here > lowest ? here - lowest : 0;
}

void RunOnLargeStack(std::size_t stack_needed, const std::function<void()>& work) {
  if (StackHeadroom() >= stack_needed) {
    work();
    return;
  }
  static StackWorker worker;
  if (!worker.Started() || worker.OnWorker()) {
    work();
  } else {
    worker.Run(work);
  }
}

}  // namespace zarvo
