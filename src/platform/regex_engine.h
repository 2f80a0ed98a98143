#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The Perl-compatible regular-expression engine (PCRE2, 8-bit, byte mode):
// compile once, match many times.  Texts are raw bytes; a byte above 0x7F is
// one character, so byte ranges such as [\x80-\x9f] work on CP932 text.
struct RegexOptions {
  bool caseless = false;   // i
  bool multiline = false;  // m: ^ and $ at every line
  bool dotAll = false;     // s: . matches a line break
  bool extended = false;   // x: white space and # comments in the pattern
};

// Start and end byte offsets of one group; both npos when it did not take
// part in the match.
struct RegexSpan {
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  std::size_t start = kUnset;
  std::size_t end = kUnset;
  bool matched() const { return start != kUnset; }
};

class CompiledRegex {
 public:
  // The compiled pattern, or null with the engine's message (and the offset
  // where it gave up) in *error.
  static std::unique_ptr<CompiledRegex> Compile(std::string_view pattern, const RegexOptions& options,
                                                std::string* error);
  ~CompiledRegex();
  CompiledRegex(const CompiledRegex&) = delete;
  CompiledRegex& operator=(const CompiledRegex&) = delete;

  enum class Outcome { kMatched, kNoMatch, kError };
  // Searches `subject` from byte `start`.  With notEmptyAtStart an empty
  // match at `start` itself does not count (the engine looks for a longer
  // one there, then further on).  On kMatched, *groups holds group 0 (the
  // whole match) and every capture group.  The search is bounded: a pattern
  // that backtracks without end fails with kError and the engine's message
  // in *error instead of hanging.
  Outcome Match(std::string_view subject, std::size_t start, bool notEmptyAtStart, std::vector<RegexSpan>* groups,
                std::string* error) const;

  // Capture groups plus one for the whole match.
  std::size_t GroupCount() const { return groupCount_; }

 private:
  struct Engine;
  explicit CompiledRegex(std::unique_ptr<Engine> engine, std::size_t groupCount);
  std::unique_ptr<Engine> engine_;
  std::size_t groupCount_;
};

}  // namespace zarvo
