/*
 * Turns an MML text into a flat list of tokens, one line at a time, giving each token its line and
 * column. Each line first skips leading blanks, then yields either a directive name after '#' or a
 * run of track letters, and then ordinary tokens up to the line end; ';' drops the rest of the
 * line. Line ends leave no token of their own, so later stages see line breaks only through token
 * places. TokenizeMml builds a new Lexer for each call because Run moves its token list out.
 */
#include "sound/mml_lexer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zarvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsTrackLetter(char c) { return c >= 'A' && c <= 'J'; }

// Characters that stand for themselves as command tokens.  Which of them
// mean something where is the parser's business.
bool IsSymbol(char c) {
  // The c != 0 test is needed because strchr also finds the string's terminating zero, which would
  // make a zero byte count as a symbol.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c != 0 && std::strchr("+-#.^&<>[]:{}!@,=", c));
}

class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  std::vector<MmlToken> Run() {
    while (pos_ < source_.size()) Line();
    return std::move(tokens_);
  }

 private:
  // Columns count bytes from the start of the current line, so a tab counts as one column.
  MmlPlace Here() const { return {line_, static_cast<int>(pos_ - line_start_) + 1}; }
  bool AtLineEnd() const { return pos_ >= source_.size() || source_[pos_] == '\n'; }
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0'; }

  void Line() {
    while (!AtLineEnd() && IsBlank(Peek())) ++pos_;
    if (Peek() == '#') {
      Directive();
    } else {
      Tracks();
    }
    while (!AtLineEnd()) Token();
    // A text that ends without a newline leaves pos_ at the end, which stops Run.
    if (pos_ < source_.size()) ++pos_;  // the newline
    ++line_;
    line_start_ = pos_;
  }

  void Directive() {
    MmlToken t{MmlToken::kDirective, '#', 0, {}, Here()};
    ++pos_;
    while (!AtLineEnd() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z'))) {
      char c = Peek();
      t.text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      ++pos_;
    }
    if (t.text.empty()) throw EMmlError(t.place, "a directive name must follow '#' (#title, #wave, #envelope, #sample)");
    tokens_.push_back(std::move(t));
  }

  // A run of the letters A … J followed by a blank, a comment or the end
  // of the line names the tracks that the following text belongs to.
  void Tracks() {
    std::size_t end = pos_;
    while (end < source_.size() && IsTrackLetter(source_[end])) ++end;
    // Letters followed directly by anything else, as in "Ac4", are not track names; they fall
    // through to Token and come out as separate symbols.
    if (end == pos_) return;
    char after = end < source_.size() ? source_[end] : '\n';
    if (!IsBlank(after) && after != '\n' && after != ';') return;
    tokens_.push_back({MmlToken::kTracks, 0, 0, std::string(source_.substr(pos_, end - pos_)), Here()});
    pos_ = end;
  }

  void Token() {
    char c = Peek();
    if (IsBlank(c)) {
      ++pos_;
    } else if (c == ';') {
      while (!AtLineEnd()) ++pos_;
    } else if (IsDigit(c)) {
      MmlToken t{MmlToken::kNumber, 0, 0, {}, Here()};
      while (!AtLineEnd() && IsDigit(Peek())) {
        // Digits saturate at kMmlNumberLimit, so "99999999999" gives 1000000000 and cannot
        // overflow; the parser then reports such a value as too large.
        t.number = std::min(kMmlNumberLimit, t.number * 10 + (Peek() - '0'));
        ++pos_;
      }
      tokens_.push_back(std::move(t));
    } else if (c == '"') {
      MmlToken t{MmlToken::kString, '"', 0, {}, Here()};
      ++pos_;
      while (!AtLineEnd() && Peek() != '"') {
        if (Peek() == '\0') throw EMmlError(Here(), "a text cannot hold a zero byte");
        t.text.push_back(Peek());
        ++pos_;
      }
      // A text stops at the line end, so a quote is never closed on a later line.
      if (AtLineEnd()) throw EMmlError(t.place, "this text has no closing '\"' on its line");
      ++pos_;
      tokens_.push_back(std::move(t));
    } else if (IsSymbol(c)) {
      tokens_.push_back({MmlToken::kSymbol, c, 0, {}, Here()});
      ++pos_;
    } else {
      char shown[48];
      auto byte = static_cast<unsigned char>(c);
      // Printable ASCII is shown as itself and anything else as hex; bytes from 0x80 up, as in
      // UTF-8 words, also get a hint.
      if (byte >= 0x21 && byte < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", c);
      } else {
        std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
      }
      throw EMmlError(Here(), std::string("unexpected ") + shown +
                                  (byte >= 0x80 ? " (words belong in a text between double quotes, or after ';')" : ""));
    }
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  std::size_t line_start_ = 0;
  int line_ = 1;
  std::vector<MmlToken> tokens_;
};

}  // namespace

std::vector<MmlToken> TokenizeMml(std::string_view source) { return Lexer(source).Run(); }

}  // namespace zarvo
