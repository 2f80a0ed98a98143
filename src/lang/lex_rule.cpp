#include "lang/lex_rule.h"

#include <string>

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// A definition whose rules refer to each other in a cycle would recurse
// without end; past this depth a match simply fails.
constexpr int kMaxMatchDepth = 256;

// The byte a range bound line stands for: "'" and a character, or "$" and
// hexadecimal digits; any other line reads as 0.
std::uint8_t BoundValue(const DefinitionLine* line) {
  if (line == nullptr || line->text.empty()) return 0;
  if (line->text[0] == '\'') {
    return line->text.size() > 1 ? static_cast<std::uint8_t>(line->text[1]) : 0;
  }
  if (line->text[0] == '$') return HexByte(std::string_view(line->text).substr(1));
  return 0;
}

std::unique_ptr<TLexRule> BuildNode(const DefinitionLine& line) {
  auto node = std::make_unique<TLexRule>();
  const std::string& text = line.text;
  if (!text.empty() && text[0] == '$') {
    node->kind = RuleKind::kLiteral;
    node->name = std::string(1, static_cast<char>(HexByte(std::string_view(text).substr(1))));
    node->first.Add(static_cast<std::uint8_t>(node->name[0]));
  } else if (!text.empty() && text[0] == '\'') {
    node->kind = RuleKind::kLiteral;
    node->name = text.substr(1);
    if (!node->name.empty()) node->first.Add(static_cast<std::uint8_t>(node->name[0]));
  } else if (!text.empty() && text[0] == '-') {
    node->kind = RuleKind::kRange;
    node->name = text.substr(1);
    node->low = BoundValue(line.children.size() > 0 ? &line.children[0] : nullptr);
    node->high = BoundValue(line.children.size() > 1 ? &line.children[1] : nullptr);
    if (node->low == 0 || node->high == 0) {
      ShowMessage(MessageText(Msg::kDefinitionFault, {"Please Put '' or $ at the first letters of each children"}));
    }
    node->first.AddRange(node->low, node->high);
  } else {
    ApplyShape(*node, CommonLineForm(text));
    // A sequence that may match nothing must never filter a position out.
    if (node->kind == RuleKind::kSequence && node->min_count == 0) node->first.AddRange(0, 255);
  }
  node->children.reserve(line.children.size());
  for (const auto& child : line.children) node->children.push_back(BuildNode(child));
  return node;
}

// One pass of the first-set computation; true when any set grew.
bool UpdateFirst(TLexRule& node) {
  bool changed = false;
  for (auto& child : node.children) changed |= UpdateFirst(*child);
  switch (node.kind) {
    case RuleKind::kAlternatives:
      for (auto& child : node.children) changed |= node.first.AddAll(child->first);
      break;
    case RuleKind::kSequence:
      if (!node.children.empty()) changed |= node.first.AddAll(node.children[0]->first);
      break;
    case RuleKind::kName:  // a reference
      changed |= node.first.AddAll(node.link->first);
      break;
    case RuleKind::kLiteral:
    case RuleKind::kRange:
      break;
  }
  return changed;
}

const char* Match(const TLexRule& node, const char* p, const char* end, int depth, bool* capped) {
  if (depth > kMaxMatchDepth) return nullptr;
  switch (node.kind) {
    case RuleKind::kLiteral: {
      // The source ends at `end` (its first NUL), so a literal never matches
      // past it.
      if (static_cast<std::size_t>(end - p) < node.name.size()) return nullptr;
      for (char c : node.name) {
        if (*p == '\0' || *p != c) return nullptr;
        ++p;
      }
      return p;
    }
    case RuleKind::kRange: {
      if (p == end) return nullptr;
      auto b = static_cast<std::uint8_t>(*p);
      return (b >= node.low && b <= node.high) ? p + 1 : nullptr;
    }
    case RuleKind::kAlternatives:
      for (const auto& child : node.children) {
        if (const char* q = Match(*child->link, p, end, depth + 1, capped)) return q;
      }
      return nullptr;
    case RuleKind::kName:  // a reference; named groups were resolved to sequences
      return Match(*node.link, p, end, depth + 1, capped);
    case RuleKind::kSequence: {
      std::int32_t count = 0;
      bool stalled = false;
      while (count < node.max_count) {
        const char* q = p;
        for (const auto& child : node.children) {
          q = Match(*child->link, q, end, depth + 1, capped);
          if (q == nullptr) break;
        }
        if (q == nullptr) break;
        ++count;
        if (q == p) {
          // Matching is a function of the position alone, so every further
          // repetition would match the same nothing: it runs to the maximum.
          count = node.max_count;
          stalled = true;
          break;
        }
        p = q;
      }
      if (capped && !stalled && count == kUnbounded && node.max_count == kUnbounded) *capped = true;
      return count >= node.min_count ? p : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TLexRule> BuildLexRules(const DefinitionLine& root) {
  auto tree = BuildNode(root);
  ResolveNames(*tree, tree->children);
  while (UpdateFirst(*tree)) {
  }
  return tree;
}

const char* MatchLexRule(const TLexRule& rule, const char* p, const char* end, bool* capped) {
  return Match(rule, p, end, 0, capped);
}

}  // namespace zarvo
