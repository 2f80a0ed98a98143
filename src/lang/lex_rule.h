#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/definition_text.h"
#include "lang/first_set.h"
#include "lang/rule_tree.h"

namespace zarvo {

// One node of the lexical rule tree, one per line of the lexical definition.
struct TLexRule {
  TFirst first;
  std::vector<std::unique_ptr<TLexRule>> children;
  std::string name;  // a literal's bytes; otherwise the text after the line's prefix
  TLexRule* link = this;  // the rule a reference stands for; itself otherwise
  RuleKind kind = RuleKind::kName;
  std::uint8_t low = 0;   // ranges only
  std::uint8_t high = 0;  // ranges only
  std::int32_t min_count = 1;
  std::int32_t max_count = 1;
  std::int32_t index = -1;  // position among the root's rules, -1 below them

  // How the node matches fast, found once the tree is built.  A node that
  // always takes exactly one byte of a set (a range, a one-byte literal,
  // alternatives of such nodes, a reference to one) matches by one test of
  // `bytes`; `height` is how deep matching it the long way would nest.
  bool single = false;
  TFirst bytes;
  std::int32_t height = 0;
  // A sequence whose one child is single: its repetitions are a run of
  // bytes of the child's set.
  bool span = false;
  // Alternatives: the children in order, each run of single children as
  // one set (a null rule), since the first of them that matches takes the
  // same one byte as any other would.
  struct Step {
    const TLexRule* rule = nullptr;
    TFirst bytes;
    std::int32_t height = 0;  // the deepest single child of a set step
  };
  std::vector<Step> steps;
};

// Builds the rule tree of a lexical definition outline: creates the nodes by
// their line forms, resolves names and computes the first-byte sets.  A
// range with a bound that reads as 0 shows a message and keeps that bound.
std::unique_ptr<TLexRule> BuildLexRules(const DefinitionLine& root);

// Matches `rule` at `p` in [p, end): returns the position after the match,
// or nullptr when it does not match.  `end` is never read.  `capped`, when
// given, is set when an unbounded repetition stopped at its cap of 123456
// (matched or not, what follows was not read as the writer may have meant).
const char* MatchLexRule(const TLexRule& rule, const char* p, const char* end, bool* capped = nullptr);

}  // namespace zarvo
