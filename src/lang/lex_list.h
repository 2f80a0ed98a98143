#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

struct TLexRule;

// One token: the top-level lexical rule that matched and the bytes it
// covers.  The source text must outlive the token.
struct TLexElem {
  const TLexRule* rule = nullptr;
  const char* start = nullptr;
  const char* end = nullptr;

  std::string Text() const { return std::string(start, end); }
};

// What the tokenizer passed over: the written lexical rules drop these
// without a word, so they are noted for the compiler to warn of.
struct LexSkips {
  struct Bytes {
    std::size_t first = 0;  // offset of the first one
    std::size_t count = 0;
  };
  // Bytes that started no token, by value; blanks (space, tab, line
  // breaks) are not noted.
  std::map<unsigned char, Bytes> bytes;
  // Starts of tokens where an unbounded repetition stopped at its cap.
  Bytes capped;
};

// The tokens of one source text, with the parser's cursor over them.
class TLexList {
 public:
  explicit TLexList(const char* source) : source_(source) {}
  TLexList(const TLexList&) = delete;
  TLexList& operator=(const TLexList&) = delete;

  std::size_t Count() const { return items_.size(); }
  const TLexElem& operator[](std::size_t i) const { return items_[i]; }
  std::vector<TLexElem>& Items() { return items_; }
  const std::vector<TLexElem>& Items() const { return items_; }

  // Removes every token of `rule` (the compiler drops comments this way).
  void RemoveRule(const TLexRule* rule);

  // What the tokenizer skipped.
  LexSkips skips;

  // Index of the next token the parser will match.
  std::int32_t cursor = 0;
  // Start of the token the parser matched most recently in time, or nullptr
  // when it matched none: the place a syntax error is reported at.
  const char* last_matched_start = nullptr;

  // How far the parser's cursor ever got: the first token no rule could
  // take, which is where a person looks for a syntax error.
  std::int32_t furthest = 0;

  // The offset of that token; the end of the text when every token was
  // taken and the text ended too soon.
  std::ptrdiff_t FurthestOffset(std::size_t text_length) const {
    auto at = static_cast<std::size_t>(furthest);
    return at < items_.size() ? items_[at].start - source_ : static_cast<std::ptrdiff_t>(text_length);
  }

  // The syntax-error offset: last-matched start minus the start of the
  // source, or 0 when the parser matched no token at all.
  std::ptrdiff_t ErrorOffset() const {
    return last_matched_start == nullptr ? 0 : last_matched_start - source_;
  }
  const char* Source() const { return source_; }

 private:
  const char* source_;
  std::vector<TLexElem> items_;
};

}  // namespace zarvo
