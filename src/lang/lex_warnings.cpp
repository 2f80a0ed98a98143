/*
 * Turns what the tokenizer skipped or capped, plus a NUL offset, into at most one warning per
 * kind. Each warning sits at its kind's first offset with its count, and the result is sorted by
 * offset.
 */
#include "lang/lex_warnings.h"

#include <algorithm>
#include <cstdio>

#include "lang/lex_rule.h"

namespace zarvo {
namespace {

std::string Times(std::size_t count) {
  // A count of one adds nothing.
  return count > 1 ? " (" + std::to_string(count) + " times in this source)" : "";
}

// How a skipped byte is named: printable ASCII as itself, others by value.
std::string ByteName(unsigned char b) {
  if (b == '\'') return "a single quote";
  // Space and DEL fall outside this range and are named by value; a single quote is named in words
  // above instead of being quoted.
  if (b > 0x20 && b < 0x7F) return std::string("'") + static_cast<char>(b) + "'";
  char text[16];
  std::snprintf(text, sizeof text, "the byte 0x%02X", b);
  return text;
}

}  // namespace

std::vector<LexWarning> FindLexWarnings(const TLexList& tokens, std::size_t nul, std::size_t source_size) {
  std::vector<LexWarning> warnings;
  const LexSkips& skips = tokens.skips;

  if (nul != std::string_view::npos) {
    warnings.push_back({nul, "a NUL byte ends the source here: the " + std::to_string(source_size - nul) +
                                 " bytes from it on are not read"});
  }

  const auto quote = skips.bytes.find('"');
  // When the first skipped quote is also where the first capped token starts, only the cap warning
  // is given for it.
  if (quote != skips.bytes.end() && !(skips.capped.count > 0 && skips.capped.first == quote->second.first)) {
    warnings.push_back({quote->second.first,
                        "a string without its closing quote on this line (or with a control byte in it): the "
                        "quote is skipped and what follows is read as code" +
                            Times(quote->second.count)});
  }

  std::size_t comments = 0, first_comment = 0;
  const auto& items = tokens.Items();
  // Looks for a '/' token directly followed, with no gap, by a '*' token; writing the bound as i +
  // 1 keeps an empty list from underflowing.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].rule->name == "/" && items[i + 1].rule->name == "*" && items[i + 1].start == items[i].end) {
      if (comments++ == 0) first_comment = static_cast<std::size_t>(items[i].start - tokens.Source());
    }
  }
  if (comments > 0) {
    warnings.push_back({first_comment, "a /* comment that is never closed: '/' and '*' are read as operators" +
                                           Times(comments)});
  }

  std::size_t others = 0, first_other = 0;
  unsigned char first_byte = 0;
  // The map runs in byte order, not source order, so the earliest offset is found by comparing,
  // and the byte named is the one seen first in the source.
  for (const auto& [b, seen] : skips.bytes) {
    if (b == '"') continue;
    if (others == 0 || seen.first < first_other) {
      first_other = seen.first;
      first_byte = b;
    }
    others += seen.count;
  }
  if (others > 0) {
    std::string text = ByteName(first_byte) + " starts no token and is skipped";
    if (first_byte == '\'') text += " (strings take double quotes)";
    if (others > 1) text += " (" + std::to_string(others) + " such bytes in this source)";
    warnings.push_back({first_other, text});
  }

  if (skips.capped.count > 0) {
    warnings.push_back({skips.capped.first, "a token longer than " + std::to_string(kUnbounded) +
                                                " characters: the lexer takes no more, so it is cut there or not "
                                                "read as one" +
                                                Times(skips.capped.count)});
  }

  // Stable, so warnings at the same offset keep the order they were added in.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const LexWarning& a, const LexWarning& b) { return a.offset < b.offset; });
  return warnings;
}

}  // namespace zarvo
