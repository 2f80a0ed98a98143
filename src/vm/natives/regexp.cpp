#include "vm/natives/regexp.h"
#include "platform/message_catalogue.h"

namespace zarvo {
namespace {

// Commands come from a program's own texts, so few are distinct; a program
// that builds patterns on the fly only makes the cache start over.
constexpr std::size_t kCacheLimit = 64;

}  // namespace

const TBRegExp::Prepared& TBRegExp::Prepare(std::string_view command) {
  if (last_ && command == lastCommand_) return *last_;
  auto found = cache_.find(std::string(command));
  if (found != cache_.end()) return Remember(command, found->second.get());
  auto prepared = std::make_unique<Prepared>();
  prepared->command = ParseRegExpCommand(command);
  std::string error;
  prepared->regex = CompiledRegex::Compile(prepared->command.pattern, prepared->command.options, &error);
  if (!prepared->regex) throw EBRegExpError(error);
  if (cache_.size() >= kCacheLimit) {
    cache_.clear();
    last_ = nullptr;
  }
  return Remember(command, cache_.emplace(std::string(command), std::move(prepared)).first->second.get());
}

const TBRegExp::Prepared& TBRegExp::Remember(std::string_view command, const Prepared* prepared) {
  lastCommand_.assign(command);
  last_ = prepared;
  return *prepared;
}

bool TBRegExp::Search(const Prepared& p, std::string_view text, std::size_t start, bool notEmptyAtStart) {
  std::string error;
  switch (p.regex->Match(text, start, notEmptyAtStart, &spans_, &error)) {
    case CompiledRegex::Outcome::kMatched:
      // \K can put the start of a match after its end; such a match counts
      // as empty at its end.
      if (spans_[0].start > spans_[0].end) spans_[0].start = spans_[0].end;
      return true;
    case CompiledRegex::Outcome::kNoMatch:
      return false;
    case CompiledRegex::Outcome::kError:
      break;
  }
  throw EBRegExpError(error);
}

bool TBRegExp::Match(std::string_view command, std::string_view text) {
  const Prepared& p = Prepare(command);
  if (p.command.substitution) throw EBRegExpError("not a match command: " + std::string(command));
  bool matched = Search(p, text, 0, false);
  mode_ = Mode::kMatch;
  groupTexts_.clear();
  if (matched) {
    for (const RegexSpan& s : spans_) {
      groupTexts_.emplace_back(s.matched() ? text.substr(s.start, s.end - s.start) : std::string_view());
    }
  }
  return matched;
}

bool TBRegExp::Subst(std::string_view command, std::string* text) {
  const Prepared& p = Prepare(command);
  if (!p.command.substitution) throw EBRegExpError("not a substitution command: " + std::string(command));
  const std::string& subject = *text;
  std::string out;
  std::size_t copied = 0, at = 0;
  bool afterEmpty = false, replaced = false;
  // After an empty match the next one may not be empty at the same place,
  // or the search would never move on.
  while (at <= subject.size() && Search(p, subject, at, afterEmpty)) {
    const RegexSpan whole = spans_[0];
    out.append(subject, copied, whole.start - copied);
    out += ExpandReplacement(p.command.replacement, subject, spans_);
    copied = whole.end;
    replaced = true;
    if (!p.command.global) break;
    afterEmpty = whole.start == whole.end;
    at = whole.end;
  }
  if (!replaced) return false;
  out.append(subject, copied, std::string::npos);
  *text = std::move(out);
  return true;
}

void TBRegExp::Split(std::string_view command, std::string_view text, std::int32_t limit) {
  const Prepared* prepared = &Prepare(command);
  // As in Perl, splitting at "^" means at the start of every line.
  if (prepared->command.pattern == "^" && !prepared->command.options.multiline) {
    prepared = &Prepare(std::string(command) + "m");
  }
  const Prepared& p = *prepared;
  if (p.command.substitution) throw EBRegExpError("not a match command: " + std::string(command));
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Each separator must end after the start of its part: an empty match
  // where a part begins does not split, so a pattern matching nothing
  // splits between characters and never yields an empty first part.
  std::int64_t splitsLeft = limit > 0 ? std::int64_t{limit} - 1 : -1;
  while (at < text.size() && splitsLeft != 0 && Search(p, text, at, true)) {
    const RegexSpan whole = spans_[0];
    parts.emplace_back(text.substr(at, whole.start - at));
    for (std::size_t g = 1; g < spans_.size(); ++g) {
      const RegexSpan& s = spans_[g];
      parts.emplace_back(s.matched() ? text.substr(s.start, s.end - s.start) : std::string_view());
    }
    at = whole.end;
    if (splitsLeft > 0) --splitsLeft;
  }
  if (at < text.size() || (!parts.empty() && limit != 0)) parts.emplace_back(text.substr(at));
  if (limit == 0) {
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
  }
  parts_ = std::move(parts);
  mode_ = Mode::kSplit;
}

std::int32_t TBRegExp::Count() const {
  switch (mode_) {
    case Mode::kMatch: {
      std::int32_t n = 0;
      while (n < static_cast<std::int32_t>(groupTexts_.size()) && !groupTexts_[n].empty()) ++n;
      return n;
    }
    case Mode::kSplit:
      return static_cast<std::int32_t>(parts_.size());
    case Mode::kNone:
      break;
  }
  throw EBRegExpError(MessageText(Msg::kRegExpNoCount));
}

std::string TBRegExp::Get(std::int32_t i) const {
  switch (mode_) {
    case Mode::kMatch:
      if (i < 0 || i >= static_cast<std::int32_t>(groupTexts_.size())) break;
      for (std::int32_t j = 0; j < i; ++j) {
        if (groupTexts_[j].empty()) throw EBRegExpError(MessageText(Msg::kRegExpIndexOutOfRange));
      }
      return groupTexts_[i];
    case Mode::kSplit:
      if (i < 0 || i >= static_cast<std::int32_t>(parts_.size())) break;
      return parts_[i];
    case Mode::kNone:
      throw EBRegExpError(MessageText(Msg::kRegExpNoStrings));
  }
  throw EBRegExpError(MessageText(Msg::kRegExpIndexOutOfRange));
}

}  // namespace zarvo
