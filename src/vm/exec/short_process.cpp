/*
 * Runs the object's named method as a process made for it, once under the standard budget. A
 * run-time error from creating or running it is shown as a message rather than passed on.
 */
#include "vm/exec/short_process.h"

#include "platform/messages.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/runtime_error.h"

namespace zarvo {

void RunShortProcess(ObjectInstance* obj, std::string_view method) {
  try {
    std::unique_ptr<TProcess> process = TProcess::Create(obj, method);
    process->Run(kStandardBudget);
  } catch (const ERuntimeError& e) {
    ShowMessage(e.what());
  }
}

}  // namespace zarvo
