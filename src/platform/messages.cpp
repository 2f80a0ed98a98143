/*
 * Routes message boxes and log lines through two process-wide handler slots, each a function-local
 * static created on first use. ShowMessage writes a stderr line when no message handler is
 * installed, while WriteLog drops its text when no log handler is installed. MessageCapture
 * installs its own handlers when it is built and puts the previous ones back when it is destroyed,
 * so nested captures must end in reverse order of their creation.
 */
#include "platform/messages.h"

#include <cstdio>
#include <utility>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

MessageHandler& MessageSlot() {
  static MessageHandler handler;
  return handler;
}

MessageHandler& LogSlot() {
  static MessageHandler handler;
  return handler;
}

}  // namespace

void WriteMessageLine(std::string_view text) {
  std::string line = "message: " + Cp932ToUtf8(WithMeaning(text)) + "\n";
  // Flushing stdout first keeps this stderr line after the print lines already written, when both
  // streams go to one place.
  std::fflush(stdout);  // after the lines printed before it, when both go to one place
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ShowMessage(std::string_view text) {
  if (MessageSlot()) {
    MessageSlot()(text);
  } else {
    WriteMessageLine(text);
  }
}

void WriteLog(std::string_view text) {
  if (LogSlot()) LogSlot()(text);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
  return std::exchange(MessageSlot(), std::move(handler));
}

MessageHandler SetLogHandler(MessageHandler handler) {
  return std::exchange(LogSlot(), std::move(handler));
}

MessageCapture::MessageCapture()
    : old_message_(SetMessageHandler([this](std::string_view t) {
        // find returns npos when no "  at " line follows, and substr then keeps the whole text.
        messages.emplace_back(t.substr(0, t.find("\n  at ")));
        shown.emplace_back(t);
      })),
      old_log_(SetLogHandler([this](std::string_view t) { log.emplace_back(t); })) {}

MessageCapture::~MessageCapture() {
  SetMessageHandler(std::move(old_message_));
  SetLogHandler(std::move(old_log_));
}

}  // namespace zarvo
