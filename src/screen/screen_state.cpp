#include "screen/screen_state.h"

#include <memory>

namespace zarvo {
namespace {

std::unique_ptr<ScreenState>& Instance() {
  static std::unique_ptr<ScreenState> state = std::make_unique<ScreenState>();
  return state;
}

}  // namespace

ScreenState& TheScreen() { return *Instance(); }

void ResetScreen() {
  std::unique_ptr<ScreenState>& state = Instance();
  // The old images go before the new state exists.
  state.reset();
  state = std::make_unique<ScreenState>();
}

}  // namespace zarvo
