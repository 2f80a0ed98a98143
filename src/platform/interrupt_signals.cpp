#include "platform/interrupt_signals.h"

#include <csignal>

namespace zarvo {
namespace {

volatile std::sig_atomic_t g_pending = 0;

// Only async-signal-safe work here: record the first signal; on a second
// one fall back to the default action and deliver it again.
extern "C" void OnInterruptSignal(int signal) {
  if (g_pending != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_pending = signal;
}

}  // namespace

void CatchInterruptSignals() {
  g_pending = 0;
  std::signal(SIGINT, OnInterruptSignal);
  std::signal(SIGTERM, OnInterruptSignal);
}

int PendingInterruptSignal() { return g_pending; }

int InterruptExitStatus(int signal) { return 128 + signal; }

}  // namespace zarvo
