/*
 * Takes apart Perl-style command texts into a RegExpCommand and expands a replacement text for one
 * match. ParseRegExpCommand reads an optional "s" or "m", a punctuation delimiter, the pattern
 * section and, for a substitution, a replacement section, and then the flag letters. SectionEnd
 * finds each closing delimiter by stepping over escapes and whole double-byte characters, and
 * EnginePattern rewrites the pattern for the engine. ExpandReplacement is called with the spans of
 * one match. Every syntax failure raises EBRegExpError with the command appended.
 */
#include "vm/natives/regexp_command.h"

#include <cctype>

#include "platform/cp932_text.h"
#include "vm/natives/regexp_error.h"

namespace zarvo {
namespace {

// The backslash is left out because it is the escape byte, and bytes 0x80 and above are rejected
// before ispunct ever sees them.
bool IsDelimiter(unsigned char c) { return c < 0x80 && std::ispunct(c) && c != '\\'; }

// Length of the section of `text` from `from` up to the first delimiter that
// is neither escaped nor the second byte of a double-byte character; npos
// when there is none.
std::size_t SectionEnd(std::string_view text, std::size_t from, char delimiter) {
  std::size_t i = from;
  while (i < text.size()) {
    if (text[i] == delimiter) return i;
    // A backslash skips itself and the whole character after it, so "\/" does not close a "/"
    // section; a backslash as the last byte takes the else branch.
    if (text[i] == '\\' && i + 1 < text.size()) {
      i += 1 + Cp932CharLength(text, i + 1);
    } else {
      // Stepping by whole characters means a second byte equal to the delimiter is never compared
      // against it.
      i += Cp932CharLength(text, i);
    }
  }
  return std::string_view::npos;
}

// Lowercase digits: 0x5C becomes "\x5c".
void AppendHexByte(std::string* out, unsigned char c) {
  static const char kDigits[] = "0123456789abcdef";
  out->append("\\x");
  out->push_back(kDigits[c >> 4]);
  out->push_back(kDigits[c & 15]);
}

std::string EnginePattern(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t at = i;
    // A backslash before a double-byte character is dropped, and the character is then encoded
    // like an unescaped one.
    if (raw[i] == '\\' && i + 1 < raw.size() && Cp932CharLength(raw, i + 1) == 2) at = i + 1;  // an escaped kanji is itself
    if (Cp932CharLength(raw, at) == 2) {
      AppendHexByte(&out, static_cast<unsigned char>(raw[at]));
      AppendHexByte(&out, static_cast<unsigned char>(raw[at + 1]));
      i = at + 2;
    } else if (raw[i] == '\\' && i + 1 < raw.size()) {
      out.append(raw.substr(i, 2));
      i += 2;
    } else {
      out.push_back(raw[i++]);
    }
  }
  return out;
}

// The message is the reason, then the whole command, e.g. "unknown flag: /a/q".
[[noreturn]] void Fail(std::string_view command, const char* what) {
  throw EBRegExpError(std::string(what) + ": " + std::string(command));
}

}  // namespace

RegExpCommand ParseRegExpCommand(std::string_view command) {
  RegExpCommand result;
  std::size_t i = 0;
  // Without a leading "s" or "m" the first byte is the delimiter, so "/a/" and "m/a/" parse alike
  // as a match.
  if (!command.empty() && (command[0] == 's' || command[0] == 'm')) {
    result.substitution = command[0] == 's';
    i = 1;
  }
  if (i >= command.size() || !IsDelimiter(static_cast<unsigned char>(command[i]))) {
    Fail(command, "not a regular expression command");
  }
  char delimiter = command[i++];
  std::size_t end = SectionEnd(command, i, delimiter);
  if (end == std::string_view::npos) Fail(command, "missing closing delimiter");
  result.pattern = EnginePattern(command.substr(i, end - i));
  i = end + 1;
  // The same delimiter closes the replacement: "s/a/b/g" gives pattern "a", replacement "b" and
  // global set.
  if (result.substitution) {
    end = SectionEnd(command, i, delimiter);
    if (end == std::string_view::npos) Fail(command, "missing closing delimiter");
    result.replacement = command.substr(i, end - i);
    i = end + 1;
  }
  // Every remaining byte must be a known flag; repeats are accepted, and "g" is also accepted in a
  // match command.
  for (; i < command.size(); ++i) {
    switch (command[i]) {
      case 'i': result.options.caseless = true; break;
      case 'm': result.options.multiline = true; break;
      case 's': result.options.dotAll = true; break;
      case 'x': result.options.extended = true; break;
      case 'g': result.global = true; break;
      case 'k': break;
      default: Fail(command, "unknown flag");
    }
  }
  return result;
}

std::string ExpandReplacement(std::string_view replacement, std::string_view subject,
                              const std::vector<RegexSpan>& groups) {
  std::string out;
  // A group number beyond the spans, or a group that did not take part, adds nothing.
  auto append_group = [&](std::size_t n) {
    if (n < groups.size() && groups[n].matched()) {
      out.append(subject.substr(groups[n].start, groups[n].end - groups[n].start));
    }
  };
  std::size_t i = 0;
  while (i < replacement.size()) {
    char c = replacement[i];
    if (c == '\\' && i + 1 < replacement.size()) {
      std::size_t len = Cp932CharLength(replacement, i + 1);
      char e = replacement[i + 1];
      if (len == 1 && e == 'n') {
        out.push_back('\n');
      } else if (len == 1 && e == 't') {
        out.push_back('\t');
      } else if (len == 1 && e == 'r') {
        out.push_back('\r');
      } else {
        out.append(replacement.substr(i + 1, len));
      }
      i += 1 + len;
    } else if (c == '$' && i + 1 < replacement.size()) {
      char e = replacement[i + 1];
      if (e == '&') {
        append_group(0);
        i += 2;
      } else if (std::isdigit(static_cast<unsigned char>(e))) {
        std::size_t j = i + 1, n = 0;
        while (j < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[j])) && n < 100000) {
          n = n * 10 + static_cast<std::size_t>(replacement[j++] - '0');
        }
        append_group(n);
        i = j;
      } else if (e == '{') {
        std::size_t j = i + 2, n = 0;
        while (j < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[j])) && n < 100000) {
          n = n * 10 + static_cast<std::size_t>(replacement[j++] - '0');
        }
        // At least one digit and a closing brace are needed; "${}" or "${1" copies only the "$"
        // and goes on from the next byte.
        if (j > i + 2 && j < replacement.size() && replacement[j] == '}') {
          append_group(n);
          i = j + 1;
        } else {
          out.push_back(c);
          ++i;
        }
      } else {
        // A "$" before any other byte stays literal; a "$" as the last byte reaches the final
        // branch and is copied too.
        out.push_back(c);
        ++i;
      }
    } else {
      // Copying whole characters keeps a second byte equal to a backslash or "$" from being read
      // as an escape or a group reference.
      std::size_t len = Cp932CharLength(replacement, i);
      out.append(replacement.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace zarvo
