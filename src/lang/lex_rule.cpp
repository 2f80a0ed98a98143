#include "lang/lex_rule.h"

#include <algorithm>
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

// One pass of finding the single nodes; true when any node became one.
bool UpdateSingle(TLexRule& node) {
  bool changed = false;
  for (auto& child : node.children) changed |= UpdateSingle(*child);
  if (node.single) return changed;
  bool single = false;
  TFirst bytes;
  std::int32_t height = 0;
  switch (node.kind) {
    case RuleKind::kLiteral:
      // A literal never matches a NUL byte, which ends every source.
      single = node.name.size() == 1;
      if (single && node.name[0] != '\0') bytes.Add(static_cast<std::uint8_t>(node.name[0]));
      break;
    case RuleKind::kRange:
      single = true;
      if (node.low <= node.high) bytes.AddRange(node.low, node.high);
      break;
    case RuleKind::kName:  // a reference
      single = node.link->single;
      bytes = node.link->bytes;
      height = node.link->height + 1;
      break;
    case RuleKind::kAlternatives:
      single = !node.children.empty();
      for (const auto& child : node.children) {
        single = single && child->link->single;
        if (!single) break;
        bytes.AddAll(child->link->bytes);
        height = std::max(height, child->link->height + 1);
      }
      break;
    case RuleKind::kSequence:
      single = node.min_count == 1 && node.max_count == 1 && node.children.size() == 1 &&
               node.children[0]->link->single;
      if (single) {
        bytes = node.children[0]->link->bytes;
        height = node.children[0]->link->height + 1;
      }
      break;
  }
  if (!single) return changed;
  node.single = true;
  node.bytes = bytes;
  node.height = height;
  return true;
}

void PrepareSteps(TLexRule& node) {
  for (auto& child : node.children) PrepareSteps(*child);
  node.span = node.kind == RuleKind::kSequence && node.children.size() == 1 && node.children[0]->link->single;
  if (node.kind != RuleKind::kAlternatives) return;
  for (const auto& child : node.children) {
    const TLexRule& target = *child->link;
    if (!target.single) {
      node.steps.push_back(TLexRule::Step{&target, {}, 0});
      continue;
    }
    if (node.steps.empty() || node.steps.back().rule != nullptr) node.steps.push_back(TLexRule::Step{});
    node.steps.back().bytes.AddAll(target.bytes);
    node.steps.back().height = std::max(node.steps.back().height, target.height);
  }
}

const char* Match(const TLexRule& node, const char* p, const char* end, int depth, bool* capped);

// A single node at `depth`, when matching it the long way stays within the
// depth cap; before `end` no byte is NUL.
inline bool SingleFits(std::int32_t height, int depth) { return depth + height <= kMaxMatchDepth; }

const char* MatchSlowly(const TLexRule& node, const char* p, const char* end, int depth, bool* capped);

const char* Match(const TLexRule& node, const char* p, const char* end, int depth, bool* capped) {
  if (depth > kMaxMatchDepth) return nullptr;
  if (node.single && SingleFits(node.height, depth)) {
    return p != end && node.bytes.Test(static_cast<std::uint8_t>(*p)) ? p + 1 : nullptr;
  }
  if (node.kind == RuleKind::kAlternatives) {
    for (const auto& step : node.steps) {
      if (step.rule != nullptr) {
        if (const char* q = Match(*step.rule, p, end, depth + 1, capped)) return q;
      } else if (SingleFits(step.height, depth + 1)) {
        if (p != end && step.bytes.Test(static_cast<std::uint8_t>(*p))) return p + 1;
      } else {
        return MatchSlowly(node, p, end, depth, capped);
      }
    }
    return nullptr;
  }
  if (node.kind == RuleKind::kSequence && node.children.size() == 1 &&
      node.children[0]->link->kind == RuleKind::kAlternatives && !node.children[0]->link->single) {
    // A repetition of alternatives (a name's tail of letters, digits and
    // double-byte characters; a string's characters): each repetition takes
    // the first step that matches, as MatchSlowly would, without a call per
    // repetition.
    const TLexRule& alternatives = *node.children[0]->link;
    const int inner = depth + 1;
    if (inner > kMaxMatchDepth) return MatchSlowly(node, p, end, depth, capped);
    std::int32_t count = 0;
    const char* q = p;
    while (count < node.max_count) {
      const char* next = nullptr;
      for (const auto& step : alternatives.steps) {
        if (step.rule != nullptr) {
          next = Match(*step.rule, q, end, inner + 1, capped);
          if (next != nullptr) break;
        } else if (SingleFits(step.height, inner + 1)) {
          if (q != end && step.bytes.Test(static_cast<std::uint8_t>(*q))) {
            next = q + 1;
            break;
          }
        } else {
          next = Match(alternatives, q, end, inner, capped);
          break;
        }
      }
      if (next == nullptr) break;
      ++count;
      if (next == q) {
        // Every further repetition would match the same nothing.
        return node.max_count >= node.min_count ? q : nullptr;
      }
      q = next;
    }
    if (capped && count == kUnbounded && node.max_count == kUnbounded) *capped = true;
    return count >= node.min_count ? q : nullptr;
  }
  if (node.span && node.children[0]->link->single && SingleFits(node.children[0]->link->height, depth + 1)) {
    const TFirst& bytes = node.children[0]->link->bytes;
    const char* q = p;
    std::int32_t count = 0;
    while (count < node.max_count && q != end && bytes.Test(static_cast<std::uint8_t>(*q))) {
      ++q;
      ++count;
    }
    if (capped && count == kUnbounded && node.max_count == kUnbounded) *capped = true;
    return count >= node.min_count ? q : nullptr;
  }
  return MatchSlowly(node, p, end, depth, capped);
}

// The long way: the node's children one by one.
const char* MatchSlowly(const TLexRule& node, const char* p, const char* end, int depth, bool* capped) {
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
  while (UpdateSingle(*tree)) {
  }
  PrepareSteps(*tree);
  return tree;
}

const char* MatchLexRule(const TLexRule& rule, const char* p, const char* end, bool* capped) {
  return Match(rule, p, end, 0, capped);
}

}  // namespace zarvo
