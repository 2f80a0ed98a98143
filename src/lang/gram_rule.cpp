/*
 * Turns a grammar definition outline into a tree of TGramRule nodes and precomputes what the
 * parser reads from each. BuildGramRules builds the nodes recursively, resolves names against the
 * root's rules and numbers those rules, then sizes every node's token set to the lexical rule
 * count. It repeats the prediction pass until no start set or nullable flag grows, which ends
 * because both only ever grow. Only then does it mark skippable groups and fill each node's mode,
 * targets and entry table, since those read the finished sets.
 */
#include "lang/gram_rule.h"

#include "lang/lexer.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

std::unique_ptr<TGramRule> BuildNode(const DefinitionLine& line, const TLexTable& lex,
                                     const OnCreateListHandler& on_create_list) {
  auto node = std::make_unique<TGramRule>();
  // A line starting with a quote is a terminal named after a lexical rule; an unknown name only
  // shows a message and leaves token_rule null, so that node's start set stays empty.
  if (!line.text.empty() && line.text[0] == '\'') {
    node->kind = RuleKind::kLiteral;
    node->name = line.text.substr(1);
    node->token_rule = lex.FindRule(node->name);
    if (node->token_rule == nullptr) {
      ShowMessage(MessageText(Msg::kDefinitionFault, {node->name + " is not linked."}));
    }
  } else {
    ApplyShape(*node, CommonLineForm(line.text));
    node->empty_group = node->kind == RuleKind::kSequence && node->name.empty() && node->min_count == 0;
  }
  node->prototype = on_create_list(node->name);
  // A handler that returns null still leaves the node with a plain result list as its prototype.
  if (node->prototype == nullptr) node->prototype = std::make_unique<TResList>();
  node->children.reserve(line.children.size());
  for (const auto& child : line.children) {
    node->children.push_back(BuildNode(child, lex, on_create_list));
  }
  return node;
}

bool SetNullable(TGramRule& node, bool nullable) {
  // Only ever turns nullable on, and reports true just when it did, so the fixed-point loop can
  // stop.
  if (!nullable || node.nullable) return false;
  node.nullable = true;
  return true;
}

// One pass of the start-token computation; true when anything grew.
bool UpdatePrediction(TGramRule& node) {
  bool changed = false;
  for (auto& child : node.children) changed |= UpdatePrediction(*child);
  switch (node.kind) {
    case RuleKind::kLiteral:
      if (node.token_rule != nullptr && node.token_rule->index >= 0 &&
          node.first_tokens.Add(static_cast<std::size_t>(node.token_rule->index))) {
        changed = true;
      }
      break;
    case RuleKind::kName:  // a reference
      changed |= node.first_tokens.AddAll(node.link->first_tokens);
      changed |= SetNullable(node, node.link->nullable);
      break;
    case RuleKind::kAlternatives:
      for (auto& child : node.children) {
        changed |= node.first_tokens.AddAll(child->first_tokens);
        changed |= SetNullable(node, child->nullable);
      }
      break;
    case RuleKind::kSequence: {
      // Adds the children's start sets up to and including the first child that cannot match
      // nothing; the sequence is nullable when all children are or when it may repeat zero times.
      // E.g. with children A (nullable) then B, the set is A's plus B's.
      bool body_nullable = true;
      for (auto& child : node.children) {
        changed |= node.first_tokens.AddAll(child->first_tokens);
        if (!child->nullable) {
          body_nullable = false;
          break;
        }
      }
      changed |= SetNullable(node, body_nullable || node.min_count == 0);
      break;
    }
    case RuleKind::kRange:
      break;
  }
  return changed;
}

void MarkSkippable(TGramRule& node) {
  // Runs after nullable is final: such a group's start set is then exactly its first child's,
  // which the kMatchesEmpty test relies on.
  node.skippable = node.empty_group && !node.children.empty() && !node.children[0]->nullable;
  for (auto& child : node.children) MarkSkippable(*child);
}

// Fills in what the parser reads of each node (mode, targets, entry).
void PrepareParsing(TGramRule& node, std::size_t lex_rules) {
  for (auto& child : node.children) PrepareParsing(*child, lex_rules);
  using Mode = TGramRule::Mode;
  switch (node.kind) {
    case RuleKind::kLiteral:
      node.mode = Mode::kTerminal;
      break;
    case RuleKind::kName:
      node.mode = node.link != &node ? Mode::kReference : Mode::kNever;
      break;
    case RuleKind::kRange:
      node.mode = Mode::kNever;
      break;
    case RuleKind::kSequence:
      node.mode = node.rule_index >= 0 ? Mode::kRuleSequence : Mode::kSequence;
      break;
    case RuleKind::kAlternatives:
      node.mode = Mode::kAlternatives;
      break;
  }
  node.targets.clear();
  node.targets.reserve(node.children.size());
  for (const auto& child : node.children) {
    // For a resolved name, link is the named rule; otherwise it is the child itself.
    node.targets.push_back(child->kind == RuleKind::kLiteral ? child.get() : child->link);
  }
  node.entry.clear();
  // Only groups and rules look at the token before matching.
  if (node.mode != Mode::kRuleSequence && node.mode != Mode::kSequence && node.mode != Mode::kAlternatives) return;
  // Slot 0 is the end of tokens, 1 a token outside the tables, and 2 + i lexical rule i. E.g. with
  // 3 lexical rules the table has 5 slots, and a token of rule 1 reads slot 3, which tests bit 1.
  node.entry.assign(lex_rules + 2, 0);
  for (std::size_t c = 0; c < node.entry.size(); ++c) {
    // Ruled out: at the end always; for a token outside the tables only
    // when asked about the node itself, not about a skippable group's
    // first child (which is then left to the full match).
    const bool at_end = c == 0;
    const bool outside = c == 1;
    const bool in_set = c >= 2 && node.first_tokens.Test(c - 2);
    std::uint8_t flags = 0;
    if (!node.nullable && (at_end || outside || !in_set)) flags |= TGramRule::kCannotStart;
    if (node.skippable && (at_end || (!outside && !in_set))) flags |= TGramRule::kMatchesEmpty;
    node.entry[c] = flags;
  }
}

void SizePrediction(TGramRule& node, std::size_t lex_rules) {
  // Runs before the prediction pass so that every set can hold any lexical rule index.
  node.first_tokens.Resize(lex_rules);
  for (auto& child : node.children) SizePrediction(*child, lex_rules);
}

}  // namespace

std::unique_ptr<TGramRule> BuildGramRules(const DefinitionLine& root, const TLexTable& lex,
                                          const OnCreateListHandler& on_create_list) {
  if (!on_create_list) throw EYupError("No onCreateList Assigned");
  auto tree = BuildNode(root, lex, on_create_list);
  ResolveNames(*tree, tree->children);
  for (std::size_t i = 0; i < tree->children.size(); ++i) {
    tree->children[i]->rule_index = static_cast<std::int32_t>(i);
  }
  SizePrediction(*tree, lex.RuleCount());
  while (UpdatePrediction(*tree)) {
  }
  MarkSkippable(*tree);
  PrepareParsing(*tree, lex.RuleCount());
  return tree;
}

}  // namespace zarvo
