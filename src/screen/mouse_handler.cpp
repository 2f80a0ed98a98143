/*
 * Turns mouse events into script calls and globals: Down calls mouseDown on each hit or
 * $_mouse_event.onDown on a miss, Move publishes a drag's start and buttons and runs the frame
 * loop, Up asks the selection to inspect itself and may open the object menu. In design mode each
 * event ends with a batch, so its effect is drawn at once.
 */
#include "screen/mouse_handler.h"

#include <cstdlib>

namespace zarvo {
namespace {

// " X,Y,L,R" as the evaluated calls take them.
std::string CallArguments(int x, int y, bool left, bool right) {
  // Example: (10, 20) with only the left button held gives "10,20,1,0".
  return std::to_string(x) + "," + std::to_string(y) + "," + (left ? "1" : "0") + "," + (right ? "1" : "0");
}

}  // namespace

void MouseHandler::Down(int x, int y, bool left, bool right) {
  if (flags_.booting || flags_.no_page_running) return;
  left_ = left;
  right_ = right;
  // Kept so Up can measure how far the right button travelled before release.
  if (right) right_press_ = {x, y};
  const std::string arguments = CallArguments(x, y, left, right);
  const int hits = host_.CollectHits(x, y);
  if (hits == 0) {
    host_.Evaluate("$_tmp_cur_select=0;if ($_mouse_event) $_mouse_event.onDown (" + arguments + ");");
  } else if (host_.SelectionGlobalExists()) {
    for (int i = 0; i < hits; ++i) {
      host_.SelectHit(i);
      host_.Evaluate("$_tmp_cur_select.mouseDown(" + arguments + ");");
    }
  }
  if (flags_.design_mode) host_.RunBatch();
}

void MouseHandler::Move(int x, int y, bool left, bool right) {
  if (!flags_.booted || flags_.no_page_running) return;
  const std::uint32_t now = host_.TickMs();
  // Unsigned difference: right across the tick's wrap-around.
  if (!previous_time_ || now - *previous_time_ > kDragPauseMs) previous_ = {x, y};
  if (flags_.design_mode) {
    // The editor's grid: positions snap down to multiples of 8.
    x &= ~7;
    y &= ~7;
    host_.SetGlobalInt("$mouseX", x);
    host_.SetGlobalInt("$mouseY", y);
  }
  left_ = left;
  right_ = right;
  if (!left && !right) {
    right_press_ = {x, y};
  } else {
    // A move with a button held voids the recorded press, so a later right release far from (-10,
    // -10) is no click.
    right_press_ = {-10, -10};
    if (x != previous_.x || y != previous_.y) {
      host_.SetGlobalInt("$mouseSX", previous_.x);
      host_.SetGlobalInt("$mouseSY", previous_.y);
      host_.SetGlobalInt("$leftButton", left ? 1 : 0);
      host_.SetGlobalInt("$rightButton", right ? 1 : 0);
      if (flags_.design_mode) {
        host_.RunBatch();
        host_.RunBatch();
      } else {
        host_.RunPass();
      }
    }
  }
  // Updated on every accepted move, held or not, so the next drag starts where the pointer last
  // was.
  previous_ = {x, y};
  previous_time_ = now;
}

void MouseHandler::Up(int x, int y, int button) {
  if (flags_.booting) return;
  const bool right_released = button == 2;
  (right_released ? right_ : left_) = false;
  if (right_released && flags_.design_mode &&
      std::abs(static_cast<long>(x) - right_press_.x) + std::abs(static_cast<long>(y) - right_press_.y) <= kClickSlop) {
    host_.OpenObjectPopup(x, y);
  }
  // Runs on every release outside booting, even with no page running.
  host_.Evaluate("if ($_tmp_cur_select) $_tmp_cur_select.inspect();");
  if (flags_.design_mode) host_.RunBatch();
}

}  // namespace zarvo
