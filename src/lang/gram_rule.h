#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lang/definition_text.h"
#include "lang/result_list.h"
#include "lang/rule_tree.h"
#include "lang/token_set.h"

namespace zarvo {

struct TLexRule;
class TLexTable;

// Returns a new, empty result list whose class represents the construct of
// that grammar node name ("" for an unnamed group).
using OnCreateListHandler = std::function<std::unique_ptr<TResList>(std::string_view name)>;

// A failure while building the grammar table.
class EYupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One node of the grammar rule tree, one per line of the grammar definition.
struct TGramRule {
  std::unique_ptr<TResList> prototype;  // the class of this node's result lists
  std::vector<std::unique_ptr<TGramRule>> children;
  std::string name;
  TGramRule* link = this;               // the rule a reference stands for; itself otherwise
  const TLexRule* token_rule = nullptr; // terminals: the lexical rule of their tokens
  RuleKind kind = RuleKind::kName;
  std::int32_t min_count = 1;
  std::int32_t max_count = 1;
  std::int32_t rule_index = -1;         // position among the root's rules, -1 below them
  // What a match can start with, by lexical rule index, and whether it can
  // match no token at all.  Both err on the generous side, so a node that
  // is not nullable and cannot start with the current token cannot match,
  // nor match any token in trying: the parser skips it.
  TokenSet first_tokens;
  bool nullable = false;
  // An unnamed optional or repeated group: when it matches nothing, its
  // item in the tree is an empty item instead of an empty list.
  bool empty_group = false;
  // An empty group whose first child must take a token: when the token at
  // hand cannot start that child, the group matches nothing.
  bool skippable = false;

  // What the parser does with the node, decided once the grammar is built
  // (from kind, link and rule_index), so that a match takes one branch.
  enum class Mode : std::uint8_t {
    kTerminal,      // one token of `token_rule`
    kReference,     // the rule `link` stands for
    kNever,         // matches nothing (a range, or a name left unresolved)
    kRuleSequence,  // a sequence that is a rule of the root
    kSequence,
    kAlternatives,
  };
  Mode mode = Mode::kNever;
  // Each child as it is matched: a terminal itself, any other child the
  // node its link points to.
  std::vector<const TGramRule*> targets;
  // By the class of the token at the cursor (TokenClassOf), what the
  // prediction sets say before matching: kCannotStart (the node is not
  // nullable and cannot start with it) and kMatchesEmpty (a skippable
  // group whose first child cannot start with it).
  static constexpr std::uint8_t kCannotStart = 1;
  static constexpr std::uint8_t kMatchesEmpty = 2;
  std::vector<std::uint8_t> entry;
};

// The class of a token for a node's `entry` table: 0 for the end of the
// tokens, 1 for a token of a lexical rule outside the prediction tables
// (index below 0), 2 + the rule's index otherwise.
inline std::size_t TokenClassOf(std::int32_t rule_index) {
  return rule_index < 0 ? 1 : static_cast<std::size_t>(rule_index) + 2;
}

// Builds the grammar tree of a definition outline: calls `on_create_list`
// for every node, links terminals to the lexical rules of `lex` (showing a
// message for a name that is none) and resolves names.  Throws EYupError
// "No onCreateList Assigned" when the handler is empty.
std::unique_ptr<TGramRule> BuildGramRules(const DefinitionLine& root, const TLexTable& lex,
                                          const OnCreateListHandler& on_create_list);

}  // namespace zarvo
