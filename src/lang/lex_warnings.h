#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lang/lex_list.h"

namespace zarvo {

// A place where a source follows the written lexical rules but most likely
// not its writer's intent: the rules drop it without a word.
struct LexWarning {
  std::size_t offset = 0;  // in the source text
  std::string text;        // what happened there, and how often in the source
};

// The warnings of one tokenized source, each kind once (at its first place,
// with how often it happens), in source order:
// - a NUL byte, which ends the source (`nul` is its offset, or npos; the
//   source ran on to `source_size`);
// - a string without its closing quote on its line (or with a control byte
//   in it): the quote is skipped and the rest is read as code;
// - a "/*" comment that is never closed: read as the operators "/" and "*";
// - other bytes that start no token and are skipped;
// - a token where a repetition stopped at its cap of 123456 (a longer
//   string, comment or name is cut there or not read as one).
std::vector<LexWarning> FindLexWarnings(const TLexList& tokens, std::size_t nul, std::size_t source_size);

}  // namespace zarvo
