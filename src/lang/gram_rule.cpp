#include "lang/gram_rule.h"

#include "lang/lexer.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

std::unique_ptr<TGramRule> BuildNode(const DefinitionLine& line, const TLexTable& lex,
                                     const OnCreateListHandler& on_create_list) {
  auto node = std::make_unique<TGramRule>();
  if (!line.text.empty() && line.text[0] == '\'') {
    node->kind = RuleKind::kLiteral;
    node->name = line.text.substr(1);
    node->token_rule = lex.FindRule(node->name);
    if (node->token_rule == nullptr) {
      ShowMessage(Utf8ToCp932("バグ発生:") + node->name + " is not linked.");
    }
  } else {
    RuleShape shape = CommonLineForm(line.text);
    node->kind = shape.kind;
    node->name = std::move(shape.name);
    node->min_count = shape.min_count;
    node->max_count = shape.max_count;
  }
  node->prototype = on_create_list(node->name);
  if (node->prototype == nullptr) node->prototype = std::make_unique<TResList>();
  node->children.reserve(line.children.size());
  for (const auto& child : line.children) {
    node->children.push_back(BuildNode(child, lex, on_create_list));
  }
  return node;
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
  return tree;
}

}  // namespace zarvo
