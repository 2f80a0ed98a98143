#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/regex_engine.h"
#include "vm/natives/regexp_command.h"
#include "vm/natives/regexp_error.h"

namespace zarvo {

// Perl-style regular-expression commands on CP932 byte texts, with the
// results of the last match or split kept for Count and Get.  Every failure
// raises EBRegExpError.
class TBRegExp {
 public:
  // Whether the match command matches the text; afterwards the groups of
  // the match are what Count and Get report.
  bool Match(std::string_view command, std::string_view text);
  // Applies a substitution command ("g": every occurrence).  Returns whether
  // anything was replaced; only then is *text changed.  Count and Get keep
  // reporting the last match or split.
  bool Subst(std::string_view command, std::string* text);
  // Splits the text at the matches of the command's pattern, as Perl's
  // split does: at most `limit` parts when limit > 0; with limit 0, empty
  // parts at the end are dropped; the texts of capture groups come between
  // the parts.  Afterwards Count and Get report the parts.
  void Split(std::string_view command, std::string_view text, std::int32_t limit);

  // After a match: how many groups from group 0 (the whole match) on
  // matched something non-empty.  After a split: the number of parts.
  std::int32_t Count() const;
  // After a match: the text of group i (0: the whole match).  After a
  // split: part i.
  std::string Get(std::int32_t i) const;
  // The texts of the groups of the last successful match (empty for a
  // group that did not take part).
  const std::vector<std::string>& Groups() const { return groupTexts_; }
  // The parts of the last split.
  const std::vector<std::string>& Parts() const { return parts_; }

 private:
  enum class Mode { kNone, kMatch, kSplit };
  struct Prepared {
    RegExpCommand command;
    std::unique_ptr<CompiledRegex> regex;
  };
  const Prepared& Prepare(std::string_view command);
  const Prepared& Remember(std::string_view command, const Prepared* prepared);
  bool Search(const Prepared& p, std::string_view text, std::size_t start, bool notEmptyAtStart);

  Mode mode_ = Mode::kNone;
  std::vector<std::string> groupTexts_;  // after a match
  std::vector<std::string> parts_;       // after a split
  std::vector<RegexSpan> spans_;         // scratch of the last search
  // Compiled commands by their text, so a command used again (in a loop, by
  // every call of a native) is compiled once.
  std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
  // The entry used last: a native called in a loop finds it without a
  // lookup.
  std::string lastCommand_;
  const Prepared* last_ = nullptr;
};

// The instance the natives share.
TBRegExp& VmRegExp();

}  // namespace zarvo
