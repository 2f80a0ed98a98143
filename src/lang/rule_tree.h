#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvo {

// What one line of a definition text stands for.  The numbers are the kinds
// the engine has always stored.
enum class RuleKind : std::uint8_t {
  kSequence = 0,      // children in order, repeated min..max times
  kAlternatives = 1,  // the first child that matches
  kLiteral = 2,       // lexical: a byte string; grammar: one token of a lexical rule
  kRange = 3,         // lexical: one byte within two bounds
  kName = 4,          // resolved to a reference or to a named group before use
};

// Stands for "any number of times" in a repetition count.
inline constexpr std::int32_t kUnbounded = 123456;

// A rule node's kind, name and repetition counts as read from its line.
struct RuleShape {
  RuleKind kind = RuleKind::kName;
  std::string name;
  std::int32_t min_count = 1;
  std::int32_t max_count = 1;
};

// The line forms both definition texts share: "[]" (0 to 1 times), "[" and
// any other character (1 or more times), "{" and any character (0 or more
// times), "|" (alternatives), and anything else (a name).  Each text checks
// its own forms first.
inline RuleShape CommonLineForm(std::string_view text) {
  if (text.size() >= 2 && text[0] == '[') {
    if (text[1] == ']') return {RuleKind::kSequence, std::string(text.substr(2)), 0, 1};
    return {RuleKind::kSequence, std::string(text.substr(2)), 1, kUnbounded};
  }
  if (text.size() >= 2 && text[0] == '{') {
    return {RuleKind::kSequence, std::string(text.substr(2)), 0, kUnbounded};
  }
  if (!text.empty() && text[0] == '|') {
    return {RuleKind::kAlternatives, std::string(text.substr(1)), 1, 1};
  }
  return {RuleKind::kName, std::string(text), 1, 1};
}

// Gives `node` the kind, name and counts of a line form.
template <class Node>
void ApplyShape(Node& node, RuleShape shape) {
  node.kind = shape.kind;
  node.name = std::move(shape.name);
  node.min_count = shape.min_count;
  node.max_count = shape.max_count;
}

// Resolves every name node below `node`, depth first: a name that a rule of
// the root carries (the first such rule, compared exactly) becomes a
// reference to that rule; otherwise, and on the rule's own defining line,
// it becomes a group matched exactly once.  Node needs `kind`, `name`,
// `link`, `children`, `min_count` and `max_count`.
template <class Node>
void ResolveNames(Node& node, const std::vector<std::unique_ptr<Node>>& rules) {
  for (auto& child : node.children) ResolveNames(*child, rules);
  if (node.kind != RuleKind::kName) return;
  Node* found = nullptr;
  for (const auto& rule : rules) {
    if (rule->name == node.name) {
      found = rule.get();
      break;
    }
  }
  if (found != nullptr && found != &node) {
    node.link = found;  // stays kName: matched through its link
  } else {
    node.kind = RuleKind::kSequence;
    node.min_count = 1;
    node.max_count = 1;
    node.link = &node;
  }
}

}  // namespace zarvo
