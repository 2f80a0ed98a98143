#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The player's two ways of talking to the user outside the game picture:
// message boxes (problems a person must see) and the system log (boot
// progress, compiler progress, print output).  Texts are CP932 bytes, as
// everywhere inside the system.
//
// Where they go is decided once per program: a window shows a dialog,
// headless runs print "message: ..." on stderr, tests capture them.  The
// handlers are process-wide because the message box and the log are.
using MessageHandler = std::function<void(std::string_view cp932_text)>;

void ShowMessage(std::string_view cp932_text);
void WriteLog(std::string_view cp932_text);

// The message box of a run without a window: "message: " and the text in
// UTF-8, one line on stderr.  The default message handler.
void WriteMessageLine(std::string_view cp932_text);

// Installs a handler and returns the one it replaces; an empty handler
// restores the default (message boxes to stderr, log discarded).
MessageHandler SetMessageHandler(MessageHandler handler);
MessageHandler SetLogHandler(MessageHandler handler);

// Captures messages and log lines for as long as it lives; for tests and for
// code that must collect rather than show.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // Each message box's message; the lines below it that say where it
  // happened ("  at FILE:LINE:COL ...") are left off here and kept whole
  // in `shown`.
  std::vector<std::string> messages;
  std::vector<std::string> shown;
  std::vector<std::string> log;

 private:
  MessageHandler old_message_;
  MessageHandler old_log_;
};

}  // namespace zarvo
