#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/game_window.h"
#include "screen/run_flags.h"

namespace zarvo {

// What the mouse rules act on: the hit test of the last drawn sprite list,
// the scripts (through evaluated statements and globals) and the frame loop.
class MouseHost {
 public:
  virtual ~MouseHost() = default;
  // Collects, without duplicates and in sprite-list order, the owners of the
  // last drawn sprites whose bounds overlap the 1x1 rectangle at (x, y),
  // and answers how many there are.  The host keeps them until the next
  // collection.
  virtual int CollectHits(int x, int y) = 0;
  // Whether the global $_tmp_cur_select exists (asking does not create it).
  virtual bool SelectionGlobalExists() = 0;
  // $_tmp_cur_select := hit number i (from 0) of the last collection.
  virtual void SelectHit(int i) = 0;
  // Runs one statement to completion (errors are shown, never thrown).
  virtual void Evaluate(const std::string& statement) = 0;
  virtual void SetGlobalInt(std::string_view name, std::int32_t value) = 0;
  // The frame loop's batch (design mode) and one extra pass (execute mode).
  virtual void RunBatch() = 0;
  virtual void RunPass() = 0;
  // The object menu of design mode, opened by a right click that did not drag.
  virtual void OpenObjectPopup(int x, int y) = 0;
  // The millisecond tick.
  virtual std::uint32_t TickMs() = 0;
};

// The screen window's mouse rules: presses call the hit objects' mouseDown
// (or $_mouse_event.onDown when nothing is hit), drags publish where they
// started, releases ask the selection to inspect itself.  Coordinates are
// the game's client coordinates.
class MouseHandler {
 public:
  // A move more than this long after the previous one starts a new drag.
  static constexpr std::uint32_t kDragPauseMs = 1000;
  // A right button released within this many pixels (|dx| + |dy|) of its
  // press is a click, not a drag.
  static constexpr int kClickSlop = 8;

  MouseHandler(MouseHost& host, const RunFlags& flags) : host_(host), flags_(flags) {}

  // left, right: the buttons held once the event happened.
  void Down(int x, int y, bool left, bool right);
  void Move(int x, int y, bool left, bool right);
  // button: 1 (left) or 2 (right), the one released.
  void Up(int x, int y, int button);

  bool LeftDown() const { return left_; }
  bool RightDown() const { return right_; }
  ClientPoint Previous() const { return previous_; }
  ClientPoint RightPress() const { return right_press_; }

 private:
  MouseHost& host_;
  const RunFlags& flags_;
  bool left_ = false, right_ = false;
  ClientPoint previous_;
  // No move seen yet counts as a move long ago.
  std::optional<std::uint32_t> previous_time_;
  ClientPoint right_press_;
};

}  // namespace zarvo
