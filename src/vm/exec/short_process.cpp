#include "vm/exec/short_process.h"

#include "platform/messages.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/runtime_error.h"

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
