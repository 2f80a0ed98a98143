/*
 * Splits script text into tokens with a hand-written lexer, finds where whole statements start and
 * end by counting brackets, and edits the token list only at those places. Lex makes views into
 * the text it is given or into the constant tables here, so tokens_ never owns characters.
 * StatementStarts and StatementEnd are worked out again from tokens_ on every call, so each edit
 * sees the current list. Mutate, SpliceFrom and ShrinkTo each build a Random from their seed, so
 * the same seed on the same tokens gives the same change. Text joins the tokens with one space or
 * newline between each two.
 */
#include "script_mutator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <random>
#include <utility>

namespace zarvo::fuzz {
namespace {

// A byte that starts a two-byte CP932 character (its second byte may be
// any byte, a quote or a backslash too).
bool IsLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0x9f) || c >= 0xe0; }

// Bytes of 0x80 and above count as name bytes, so double-byte characters can be part of a name,
// and "$" lets a global such as $g lex as one name.
bool IsNameByte(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '$' || c >= 0x80;
}

// Two-character operators that Lex keeps as one token; any other punctuation becomes a
// one-character token, so "->" lexes as "-" then ">".
constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "%="};

// Words that KindOf reports as kOther rather than kName, so a token swap never puts a keyword
// where a name was, nor a name where a keyword was.
constexpr std::string_view kKeywords[] = {"while",  "break",    "if",          "is",         "in",
                                          "else",   "null",     "for",         "fork",       "function",
                                          "constructor", "destructor", "extends", "native", "new",
                                          "return", "var"};

// "+" and "-" also serve as signs; Mutate tells the two uses apart by the token before.
constexpr std::string_view kBinary[] = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
// Only these three count as kAssign; "*=", "/=" and "%=" lex as single tokens but KindOf calls
// them kOther, so they are never swapped.
constexpr std::string_view kAssign[] = {"=", "+=", "-="};

// Values at the edges, for operand swaps.
constexpr std::string_view kNumbers[] = {"0", "1", "2", "3", "10", "255", "256", "1000", "65535", "65536",
                                         "2147483647", "4294967296", "0.5", "100000"};
// Each entry is a complete quoted literal, so Lex turns it into exactly one kString token.
constexpr std::string_view kStrings[] = {"\"\"", "\"abc\"", "\"a,b,,c\"", "\"\\x82\\xa0\"", "\"12x\"", "\"$g\"",
                                         "\"\\\"\"", "\"\\\\\""};
// "null" here lexes as a keyword, so KindOf reports it as kOther, not kName.
constexpr std::string_view kNames[] = {"this", "null", "a", "h", "s", "i", "o", "$g", "Array", "String",
                                       "HashTable", "Object", "Process"};

// Whole statements worth dropping anywhere.
constexpr std::string_view kStatements[] = {
    "a = new Array();", "a.add(i);", "a.insert(0, a);", "a.set(-1, 1);", "a.delete(0);", "a.pack();",
    "print(a.get(a.size() - 1));", "for (v in a) { print(v); }", "for (i = 0; i < 20; i++) { s = s + i; }",
    "while (i < 3) { i++; }", "h = new HashTable();", "h.put(\"k\", h);", "k = h.keys();",
    "h.startFind(); while (h.hasNext()) { print(h.nextKey()); }", "s = \"abc\" + 1.5;",
    "s = s.substring(1, -1);", "p = s.split(\",\");", "p = s.split(\",\", 2);", "o = new Object();", "o.x = o;",
    "$g = o;", "setGlobal(\"$n\" + i, i);", "x = getGlobal(\"$n1\");", "print(s.length());",
    "n = valueOf(\"12x\");", "t = TObject(i);", "q = new Process(this, \"f\");", "q.exec();", "q.kill();",
    "return;", "break;", "a._setBody(i);", "print(\"\" + a._x);", "c = s.charAt(100000);",
    "w = s.wsubstring(0, 3);", "d = 1 / 0;", "m = -2147483647 - 1; m = m / -1;", "m = 2147483647 + 1;",
    "print(\"\" + this);", "print(getClassName());", "x = max(min(i, 3), -3);", "x = rnd(0);",
    "x = trunc(1.5);", "s = s + s; s = s + s; s = s + s;", "x = (o is Object);"};

// Heads that a statement can be put under.
constexpr std::string_view kHeads[] = {"for (j = 0; j < 50; j++) {", "if (i == 0) {", "while (j < 3) { j++;",
                                       "for (v in a) {"};

bool IsKeyword(std::string_view t) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), t) != std::end(kKeywords);
}

// N is deduced from the array, so this works for any of the tables above.
template <std::size_t N>
bool IsOneOf(std::string_view t, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), t) != std::end(list);
}

// A token's class for like-for-like swaps; kOther tokens are never swapped or traded.
enum class Kind { kName, kNumber, kString, kBinary, kAssign, kOther };

// Decided by the first byte and then by table lookup: a token starting with a digit is kNumber
// even when it is "1.2.3", and an unterminated quote is still kString.
Kind KindOf(std::string_view t) {
  if (t.empty()) return Kind::kOther;
  const auto c = static_cast<unsigned char>(t[0]);
  if (c == '"') return Kind::kString;
  if (std::isdigit(c)) return Kind::kNumber;
  if (IsNameByte(c)) return IsKeyword(t) ? Kind::kOther : Kind::kName;
  if (IsOneOf(t, kBinary)) return Kind::kBinary;
  if (IsOneOf(t, kAssign)) return Kind::kAssign;
  return Kind::kOther;
}

// Whether a token ends an operand, so that an operator after it is binary.
bool EndsOperand(std::string_view t) {
  // "null" is checked by hand because KindOf calls it kOther as a keyword. Example: in "a - 1" the
  // "-" follows the name a and is binary; after "(" it is a sign.
  const Kind kind = KindOf(t);
  return kind == Kind::kName || kind == Kind::kNumber || kind == Kind::kString || t == ")" || t == "null";
}

// Whitespace and comments give no token, and every other byte starts exactly one token, so the
// loop always advances.
std::vector<std::string_view> Lex(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // Characters compared one by one: under the fuzzer every memcmp is
    // intercepted and recorded, and this runs for every mutant.
    const auto c = static_cast<unsigned char>(s[i]);
    // '\0' past the end lets the pair and comment checks look one byte ahead without reading
    // beyond s.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    // Every control byte counts as whitespace, as does the space.
    if (c <= ' ') {
      ++i;
    } else if (c == '/' && next == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && next == '*') {
      const std::size_t end = s.find("*/", i + 2);
      // An unterminated block comment swallows the rest of the text.
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '"' && s[j] != '\n') {
        // A backslash or a lead byte skips the byte after it, so an escaped quote, or a
        // double-byte character whose second byte is a quote, does not end the literal.
        j += (s[j] == '\\' || IsLeadByte(static_cast<unsigned char>(s[j]))) ? 2 : 1;
      }
      // Takes the byte that stopped the scan, and clamps to s.size() when the last two-byte step
      // ran past the end.
      j = std::min(j + 1, s.size());
      out.emplace_back(s.substr(i, j - i));
      i = j;
    } else if (std::isdigit(c)) {
      std::size_t j = i;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      out.emplace_back(s.substr(i, j - i));
      i = j;
    } else if (IsNameByte(c)) {
      std::size_t j = i;
      while (j < s.size() && IsNameByte(static_cast<unsigned char>(s[j]))) {
        j += IsLeadByte(static_cast<unsigned char>(s[j])) ? 2 : 1;
      }
      // A lead byte as the last byte steps one past the end; the clamp keeps the view in bounds.
      j = std::min(j, s.size());
      out.emplace_back(s.substr(i, j - i));
      i = j;
    } else {
      // Pairs are matched on the current and next byte only; next is '\0' at the end, which no
      // pair contains.
      const bool pair = std::any_of(std::begin(kPairs), std::end(kPairs),
                                    [&](std::string_view p) { return p[0] == s[i] && p[1] == next; });
      const std::size_t n = pair ? 2 : 1;
      out.emplace_back(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Whether `t` is the one-character token `c` (no memcmp: see Lex).
bool Is(std::string_view t, char c) { return t.size() == 1 && t[0] == c; }

// Tokens that open a class-level declaration; StatementStarts uses them to find where top-level
// statements may begin, and operand trades leave the name after them alone.
bool StartsDeclaration(std::string_view t) {
  return t == "extends" || t == "native" || t == "function" || t == "constructor" || t == "destructor";
}

struct Random {
  std::minstd_rand engine;
  explicit Random(std::uint32_t seed) : engine(seed == 0 ? 1 : seed) {}
  // engine() % n gives 0 to n - 1; n of 0 answers 0 instead of dividing by zero.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : engine() % n; }
  template <std::size_t N>
  std::string_view Pick(const std::string_view (&list)[N]) {
    return list[Below(N)];
  }
};

}  // namespace

const char* ScriptChangeName(ScriptChange change) {
  static constexpr std::array<const char*, static_cast<std::size_t>(ScriptChange::kCount)> kNamesOfChanges = {
      "swap token", "swap operand", "drop", "repeat", "known statement", "copy", "wrap", "move", "splice"};
  // Indexed by the enum's value, so the names follow the enum's order.
  return kNamesOfChanges[static_cast<std::size_t>(change)];
}

ScriptTokens::ScriptTokens(std::string_view text) : tokens_(Lex(text)) {}

// A newline goes before "}" and after ";", "{" or "}", a space elsewhere. Example: the tokens a =
// 1 ; } give "a = 1 ;\n}". Each separator is one byte, which ShrinkTo's size count relies on.
std::string ScriptTokens::Text() const {
  std::string out;
  for (std::string_view t : tokens_) {
    if (!out.empty()) out += (Is(t, '}') || out.back() == ';' || out.back() == '{' || out.back() == '}') ? '\n' : ' ';
    out += t;
  }
  return out;
}

void ScriptTokens::ShrinkTo(std::size_t max_bytes, std::uint32_t random_seed) {
  Random random(random_seed);
  // Text()'s length: the tokens and one separator between each two.
  auto size = [this] {
    // n tokens have n - 1 separators, matching Text()'s one byte between each two.
    std::size_t n = tokens_.empty() ? 0 : tokens_.size() - 1;
    for (std::string_view t : tokens_) n += t.size();
    return n;
  };
  // Each round collects every start that begins a whole statement, drops one at random and starts
  // over, since the erase shifts every later index.
  while (size() > max_bytes) {
    std::vector<std::pair<std::size_t, std::size_t>> whole;
    for (std::size_t from : StatementStarts()) {
      if (const std::size_t to = StatementEnd(from); to > from) whole.emplace_back(from, to);
    }
    // Nothing left to drop: Text() may stay longer than max_bytes.
    if (whole.empty()) return;
    const auto [from, to] = whole[random.Below(whole.size())];
    tokens_.erase(tokens_.begin() + static_cast<std::ptrdiff_t>(from), tokens_.begin() + static_cast<std::ptrdiff_t>(to));
  }
}

std::vector<std::size_t> ScriptTokens::StatementStarts() const {
  const std::vector<std::string_view>& t = tokens_;
  // The top-level statements begin past the last declaration.
  std::size_t body = 0;
  // Walks statement by statement so that a ";" or "{" inside a declaration is not mistaken for a
  // boundary. Example: for "extends Object ; a = 1 ;", the declaration ends at index 3, so body is
  // 3 and the starts are 3 and 7.
  for (std::size_t k = 0; k < t.size();) {
    if (StartsDeclaration(t[k])) {
      const std::size_t end = StatementEnd(k);
      // A token where no statement starts (a stray ")" or "}") is stepped over alone, so the loop
      // always advances.
      k = end > k ? end : k + 1;
      body = k;
    } else {
      const std::size_t end = StatementEnd(k);
      k = end > k ? end : k + 1;
    }
  }
  std::vector<std::size_t> starts;
  int braces = 0, parens = 0;
  bool after_boundary = true;  // the previous token was ";", "{" or "}" (or none)
  for (std::size_t k = 0; k <= t.size(); ++k) {
    // Inside braces any boundary counts, even before body; "else" is never a start because it
    // belongs to the if before it; k == t.size() is the end, where a statement can be appended.
    const bool here = after_boundary && parens == 0 && (braces > 0 ? true : k >= body) &&
                      (k == t.size() || t[k] != "else");
    if (here) starts.push_back(k);
    if (k == t.size()) break;
    const std::string_view x = t[k];
    if (Is(x, '(')) ++parens;
    // The checks on > 0 keep unbalanced closers from driving the counts negative.
    if (Is(x, ')') && parens > 0) --parens;
    if (Is(x, '{')) ++braces;
    if (Is(x, '}') && braces > 0) --braces;
    // A ";" inside parentheses, as in a for head, is no boundary.
    after_boundary = parens == 0 && (Is(x, ';') || Is(x, '{') || Is(x, '}'));
  }
  // With no start found the end of the script is the only start, so callers can always index
  // starts[Below(size)].
  if (starts.empty()) starts.push_back(t.size());
  return starts;
}

// Ends at the first ";" outside parentheses or at the "}" that closes the first "{" outside them,
// then continues past a following "else". Returns from when a closer comes first, a ")" or "}" is
// unmatched, or the statement runs off the end.
std::size_t ScriptTokens::StatementEnd(std::size_t from) const {
  const std::vector<std::string_view>& t = tokens_;
  std::size_t k = from;
  while (k < t.size()) {
    // A closer right at from means from stands at the end of a block.
    if (Is(t[k], '}') || Is(t[k], ')')) return k == from ? from : k;  // no whole statement here
    int parens = 0;
    std::size_t end = t.size();
    for (std::size_t j = k; j < t.size(); ++j) {
      if (Is(t[j], '(')) ++parens;
      // A ")" with no "(" before it in this statement.
      if (Is(t[j], ')') && --parens < 0) return from;
      // A "}" at depth 0 before any ";" means the block ends before the statement does.
      if (Is(t[j], '}') && parens == 0 && j > k) return from;  // unbalanced: leave it alone
      // Inside parentheses ";" and "{" do not end the statement, so the head of "for (i = 0; i <
      // 3; i++)" is scanned as one piece.
      if (parens > 0) continue;
      if (Is(t[j], ';')) {
        end = j + 1;
        break;
      }
      if (Is(t[j], '{')) {
        int braces = 0;
        std::size_t close = j;
        for (; close < t.size(); ++close) {
          if (Is(t[close], '{')) ++braces;
          if (Is(t[close], '}') && --braces == 0) break;
        }
        // A block that is never closed is no whole statement.
        if (close == t.size()) return from;
        end = close + 1;
        break;
      }
    }
    // Example: "if (x) { a; } else b;" first ends after "}", sees "else", and scans again from
    // "b", so the whole if-else is one statement.
    if (end >= t.size() || t[end] != "else") return end;
    k = end + 1;  // the else branch belongs to the statement
  }
  return from;
}

// Twelve cases, weighted: token swaps take three, known statements and moves two each. A case that
// finds nothing to work on breaks out to inserting a known statement.
ScriptChange ScriptTokens::Mutate(std::uint32_t random_seed) {
  Random random(random_seed);
  std::vector<std::string_view>& t = tokens_;
  // Iterators are made fresh for each use, since inserting and erasing invalidate earlier ones.
  auto at = [&](std::size_t i) { return t.begin() + static_cast<std::ptrdiff_t>(i); };
  const std::vector<std::size_t> starts = StatementStarts();
  // A whole statement, [from, to); empty when none was found.
  std::size_t from = starts[random.Below(starts.size())];
  std::size_t to = StatementEnd(from);
  // Up to five picks in all to find a start with a whole statement; to == from afterwards means
  // none was found and the statement cases give up.
  for (int tries = 0; tries < 4 && to == from; ++tries) {
    from = starts[random.Below(starts.size())];
    to = StatementEnd(from);
  }
  // Chosen before any edit; every case that inserts at where erases nothing first, so the index
  // stays valid, and t.size() is a valid place to insert.
  const std::size_t where = starts[random.Below(starts.size())];

  switch (random.Below(12)) {
    case 0:
    case 1:
    case 2: {  // a token swapped for another of its kind
      if (t.empty()) break;
      for (int tries = 0; tries < 8; ++tries) {
        const std::size_t k = random.Below(t.size());
        const Kind kind = KindOf(t[k]);
        if (kind == Kind::kOther) continue;
        if (kind == Kind::kBinary && (k == 0 || !EndsOperand(t[k - 1]))) continue;  // a sign, not an operator
        for (int pick = 0; pick < 8; ++pick) {
          std::string_view other;
          switch (kind) {
            case Kind::kBinary: other = random.Pick(kBinary); break;
            case Kind::kAssign: other = random.Pick(kAssign); break;
            // Half the time another token of this script, which the KindOf check below accepts
            // only if it is a number too.
            case Kind::kNumber: other = random.Below(2) ? random.Pick(kNumbers) : t[random.Below(t.size())]; break;
            case Kind::kString: other = random.Below(2) ? random.Pick(kStrings) : t[random.Below(t.size())]; break;
            // Three times in four the name comes from this script itself.
            default: other = random.Below(4) ? t[random.Below(t.size())] : random.Pick(kNames); break;
          }
          // A pick of another kind is tried again, up to eight picks for each of up to eight
          // tokens.
          if (KindOf(other) == kind) {
            t[k] = other;
            return ScriptChange::kSwapToken;
          }
        }
      }
      break;
    }
    case 3: {  // an operand (not a callee, a member or a target) traded for a value of any kind
      for (int tries = 0; tries < 8 && !t.empty(); ++tries) {
        const std::size_t k = random.Below(t.size());
        const Kind kind = KindOf(t[k]);
        if (kind != Kind::kName && kind != Kind::kNumber && kind != Kind::kString) continue;
        // Member names after ".", class names after "new" and declared names are left alone.
        if (k > 0 && (t[k - 1] == "." || t[k - 1] == "new" || StartsDeclaration(t[k - 1]))) continue;
        // A token followed by "(", ".", an assignment, "++" or "--" is left alone, so no literal
        // lands in front of these.
        if (k + 1 < t.size() && (t[k + 1] == "(" || t[k + 1] == "." || KindOf(t[k + 1]) == Kind::kAssign ||
                                 t[k + 1] == "++" || t[k + 1] == "--")) {
          continue;
        }
        switch (random.Below(3)) {
          case 0: t[k] = random.Pick(kNumbers); break;
          case 1: t[k] = random.Pick(kStrings); break;
          default: t[k] = random.Pick(kNames); break;
        }
        return ScriptChange::kSwapOperand;
      }
      break;
    }
    case 4:
      if (to == from) break;
      t.erase(at(from), at(to));
      return ScriptChange::kDropStatement;
    case 5: {
      if (to == from) break;
      const std::vector<std::string_view> copy(at(from), at(to));
      // The copy goes right after the original: with statements a b c and b chosen, the result is
      // a b b c.
      t.insert(at(to), copy.begin(), copy.end());
      return ScriptChange::kRepeatStatement;
    }
    case 6:
    case 7: {
      // The views point into kStatements, which is static, so they stay valid inside tokens_.
      const std::vector<std::string_view> known = Lex(kStatements[random.Below(std::size(kStatements))]);
      t.insert(at(where), known.begin(), known.end());
      return ScriptChange::kKnownStatement;
    }
    case 8: {
      if (to == from) break;
      const std::vector<std::string_view> copy(at(from), at(to));
      t.insert(at(where), copy.begin(), copy.end());
      return ScriptChange::kCopyStatement;
    }
    case 9: {
      if (to == from) break;
      const std::vector<std::string_view> head = Lex(kHeads[random.Below(std::size(kHeads))]);
      // The "}" goes in at to first, so from still indexes the statement when the head is
      // inserted; the other order would shift to.
      t.insert(at(to), std::string_view("}"));
      t.insert(at(from), head.begin(), head.end());
      return ScriptChange::kWrapStatement;
    }
    default: {
      if (to == from) break;
      const std::vector<std::string_view> moved(at(from), at(to));
      t.erase(at(from), at(to));
      // Starts are worked out again after the erase because old indexes past from are stale; the
      // statement may land back where it was.
      const std::vector<std::size_t> again = StatementStarts();
      const std::size_t place = again[random.Below(again.size())];
      t.insert(at(place), moved.begin(), moved.end());
      return ScriptChange::kMoveStatement;
    }
  }
  // Nothing of the chosen kind here: a known statement always fits.
  const std::vector<std::string_view> known = Lex(kStatements[random.Below(std::size(kStatements))]);
  t.insert(at(where), known.begin(), known.end());
  return ScriptChange::kKnownStatement;
}

// When eight picks from other find no whole statement, nothing is inserted.
void ScriptTokens::SpliceFrom(const ScriptTokens& other, std::uint32_t random_seed) {
  Random random(random_seed);
  const std::vector<std::size_t> into = StatementStarts();
  const std::vector<std::size_t> theirs = other.StatementStarts();
  const std::size_t where = into[random.Below(into.size())];
  for (int tries = 0; tries < 8; ++tries) {
    const std::size_t from = theirs[random.Below(theirs.size())];
    const std::size_t to = other.StatementEnd(from);
    if (to == from) continue;
    const auto first = other.tokens_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = other.tokens_.begin() + static_cast<std::ptrdiff_t>(to);
    tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(where), first, last);
    return;
  }
}

}  // namespace zarvo::fuzz
