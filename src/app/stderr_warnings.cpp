/*
 * Hands each compile warning to the base reporter, then repeats it on stderr as UTF-8 when the log
 * goes elsewhere.
 */
#include "app/stderr_warnings.h"

#include "app/source_file.h"
#include "platform/text_encoding.h"

namespace zarvo::app {

void StderrWarnings::Warning(std::string_view cp932_line) {
  TCompileReporter::Warning(cp932_line);
  if (!log_on_stderr_) Complain("%s", Cp932ToUtf8(cp932_line).c_str());
}

}  // namespace zarvo::app
