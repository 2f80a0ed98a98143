#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace zarvo {

// The program's standard output carries exactly what scripts print: one
// line per call, the CP932 text converted to UTF-8.  A window, a test or a
// headless run may take the lines instead.
void WritePrintLine(std::string_view cp932_text);
// The host's reason (errno) for the first printed line that did not reach
// stdout, or 0.
int PrintWriteError();

// Installs a handler and returns the one it replaces; an empty handler
// restores the default (stdout).
MessageHandler SetPrintHandler(MessageHandler handler);

// Collects printed lines (CP932) for as long as it lives.
class PrintCapture {
 public:
  PrintCapture();
  ~PrintCapture();
  PrintCapture(const PrintCapture&) = delete;
  PrintCapture& operator=(const PrintCapture&) = delete;

  std::vector<std::string> lines;

 private:
  MessageHandler old_;
};

}  // namespace zarvo
