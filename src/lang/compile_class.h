#pragma once

#include <cstdint>
#include <string_view>

namespace zarvo {

class TRTTI;

// What the compiler tells the user interface.
class TCompileReporter {
 public:
  virtual ~TCompileReporter() = default;
  // A status text such as "Compiling " + path; keeps the interface alive.
  // By default it goes to the system log.
  virtual void Progress(std::string_view cp932_text);
  // A failed compilation: the message, the class's source path, the byte
  // offset in the source where it was noticed, and the place a person
  // looks at ("FILE:LINE:COL" of the token that could not be taken).  By
  // default the message box (with `show`) and the system log both get the
  // message with "  at PLACE" on a line of its own.
  virtual void ReportError(std::string_view cp932_message, std::string_view source_path, std::int32_t offset,
                           bool show, std::string_view place);
  // A source that compiles but holds something the lexical rules pass over
  // (a NUL byte, skipped bytes, an unclosed string or comment, a token cut
  // at the repetition cap): one line, "PLACE: warning: TEXT".  By default
  // it goes to the system log.
  virtual void Warning(std::string_view cp932_line);
};

// The process-wide reporter; installing null restores the default.
TCompileReporter& CompileReporter();
TCompileReporter* SetCompileReporter(TCompileReporter* reporter);

// Compiles one class from its source text into its (reset) record: method
// table, member names, code.  Answers true when the compilation failed
// (then `compileFailed` is set and, with `report`, the error reported).
// A class whose superclass is not compiled yet stays uncompiled and the
// answer is false: class initialisation tries it again in a later round.
// Only compiles: whether a cache serves the class instead, and caching the
// result, is the class loader's decision.
bool CompileClass(TRTTI& cls, std::string_view source, bool report);

}  // namespace zarvo
