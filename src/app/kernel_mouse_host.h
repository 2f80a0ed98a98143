#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/mouse_handler.h"

namespace zarvo {
class Clock;
class FrameLoop;
class FrameLoopHost;
}  // namespace zarvo

namespace zarvo::app {

// The mouse rules' host in the player: statements run through the kernel's
// evaluator, globals in the booted tree, the player's frame loop and clock.
class KernelMouseHost final : public MouseHost {
 public:
  // The owners (arena offsets of their objects) of the last drawn sprites
  // under a point, in list order, each once.
  using HitTest = std::function<std::vector<std::uint32_t>(int x, int y)>;

  KernelMouseHost(FrameLoop& loop, FrameLoopHost& screen, Clock& clock, HitTest hit_test)
      : loop_(loop), screen_(screen), clock_(clock), hit_test_(std::move(hit_test)) {}

  int CollectHits(int x, int y) override;
  bool SelectionGlobalExists() override;
  void SelectHit(int i) override;
  void Evaluate(const std::string& statement) override;
  void SetGlobalInt(std::string_view name, std::int32_t value) override;
  void RunBatch() override;
  void RunPass() override;
  // The player has no object menu: that belongs to the editor.
  void OpenObjectPopup(int, int) override {}
  std::uint32_t TickMs() override;

 private:
  FrameLoop& loop_;
  FrameLoopHost& screen_;
  Clock& clock_;
  HitTest hit_test_;
  std::vector<std::uint32_t> hits_;
};

}  // namespace zarvo::app
