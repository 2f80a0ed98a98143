#pragma once

#include <cstddef>
#include <memory>

#include "lang/gram_rule.h"
#include "lang/lex_list.h"
#include "lang/result_list.h"

namespace zarvo {

// Nesting of grammar matches beyond which a parse is given up as failed,
// so that deeply nested input cannot overflow the stack.
inline constexpr int kMaxParseDepth = 2500;

// The stack that parsing a list of `tokens` tokens may take, with the code
// generation and the freeing of its tree that recurse as deep: one nesting
// level costs a few hundred bytes in an optimised build and several times
// that unoptimised or sanitised, and a token opens at most about a dozen
// levels (an opening parenthesis after a name).  Generous on purpose: an
// estimate too high only moves the work to the large stack.
std::size_t ParseStackBytes(std::size_t tokens);

// Parses `tokens` with the first rule of the grammar `root`: ordered choice, greedy
// repetition, backtracking.  Returns the result tree when the match consumed
// every token, otherwise nullptr; `tokens.last_matched_start` then marks the
// start of the token matched most recently in time.
//
// Re-parsing the same construct at the same token is what backtracking costs.
// The commonest case, a call chain matched as an assignment target and then
// again as a value at every nesting level, reuses the first match.  When a
// parse still works far harder than the number of tokens explains, it starts
// again remembering every rule's outcome per token, which gives the same
// tree, the same acceptance and the same last-matched token in time linear
// in the work that is not repeated.
std::unique_ptr<TResList> ParseTokens(const TGramRule& root, TLexList& tokens);

// How a parse treats re-parsing: as above, always plain, or always with the
// memo table.  All three give the same results; the last two exist for
// tests and benchmarks.
enum class ParseMode { kAuto, kPlain, kMemo };
std::unique_ptr<TResList> ParseTokens(const TGramRule& root, TLexList& tokens, ParseMode mode);

}  // namespace zarvo
