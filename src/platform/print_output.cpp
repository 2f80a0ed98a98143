#include "platform/print_output.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/text_encoding.h"

namespace zarvo {
namespace {

int& FirstWriteError() {
  static int error = 0;
  return error;
}

MessageHandler& PrintSlot() {
  static MessageHandler handler;
  return handler;
}

}  // namespace

void WritePrintLine(std::string_view text) {
  if (PrintSlot()) {
    PrintSlot()(text);
    return;
  }
  std::string line = Cp932ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  // A line as it happens, also into a pipe or a file: whoever watches a
  // game's output (or kills it) sees every whole line printed so far.
  if (std::fflush(stdout) != 0 && FirstWriteError() == 0) FirstWriteError() = errno;
}

int PrintWriteError() { return FirstWriteError(); }

MessageHandler SetPrintHandler(MessageHandler handler) { return std::exchange(PrintSlot(), std::move(handler)); }

PrintCapture::PrintCapture() : old_(SetPrintHandler([this](std::string_view t) { lines.emplace_back(t); })) {}

PrintCapture::~PrintCapture() { SetPrintHandler(std::move(old_)); }

}  // namespace zarvo
