/*
 * Runs an object's named method as a process under the standard budget; an error creating the
 * process is shown instead, and nothing runs.
 */
#include "vm/short_process.h"

#include "platform/messages.h"
#include "vm/interpreter_state.h"
#include "vm/process.h"
#include "vm/runtime_error.h"

namespace zarvo {

void RunShortProcess(ObjectInstance* obj, std::string_view method) {
  std::unique_ptr<TProcess> process;
  try {
    process = TProcess::Create(obj, method);
  } catch (const ERuntimeError& e) {
    ShowMessage(e.what());
    return;
  }
  process->Run(kStandardBudget);
}

}  // namespace zarvo
