#include "app/kernel_mouse_host.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "vm/object/global_value.h"
#include "screen/frame_loop.h"
#include "vm/object/value.h"

namespace zarvo::app {
namespace {

constexpr std::string_view kSelection = "$_tmp_cur_select";

}  // namespace

int KernelMouseHost::CollectHits(int x, int y) {
  hits_ = hit_test_ ? hit_test_(x, y) : std::vector<std::uint32_t>{};
  return static_cast<int>(hits_.size());
}

bool KernelMouseHost::SelectionGlobalExists() {
  // Asked of the globals list itself: a lookup from the root would create it.
  TResource* root = RootResource();
  TResource* globals = root ? root->Lookup("usrglobal") : nullptr;
  return globals && globals->Lookup(kSelection);
}

void KernelMouseHost::SelectHit(int i) {
  Value* cell = GlobalValueCell(kSelection);
  if (!cell || i < 0 || static_cast<size_t>(i) >= hits_.size()) return;
  // An earlier owner's mouseDown may have ended a later one: a block that
  // holds no object any more selects nothing.
  if (ObjectInstance* owner = InstanceAt(hits_[static_cast<size_t>(i)])) {
    SetObject(cell, owner);
  } else {
    SetInt(cell, 0);
  }
}

void KernelMouseHost::Evaluate(const std::string& statement) { zarvo::Evaluate(statement, true); }

void KernelMouseHost::SetGlobalInt(std::string_view name, std::int32_t value) { zarvo::SetGlobalInt(name, value); }

void KernelMouseHost::RunBatch() {
  // A batch has no frame loop around it to catch what escapes it: that is
  // an error outside the loop, shown without the loop's prefix, and a
  // canvas that cannot be drawn on stops drawing until the next paint.
  try {
    loop_.RunBatch();
  } catch (const EInvalidOperation& error) {
    screen_.DisableDrawing();
    WriteLog(error.what());
  } catch (const std::exception& error) {
    ShowMessage(error.what());
  }
}
void KernelMouseHost::RunPass() { loop_.Pass(); }
std::uint32_t KernelMouseHost::TickMs() { return clock_.TickMs(); }

}  // namespace zarvo::app
