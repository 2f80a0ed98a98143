#include "lang/syntax_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/yup.h"

namespace zarvo {
namespace {

// The rules the grammar text names (" Name", " |Name", " []Name" at one
// space of indentation), without the Grammar line itself.
std::set<std::string> GrammarRuleNames() {
  std::set<std::string> names;
  std::istringstream in{std::string(GrammarDefinitionText())};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 2 || line[0] != ' ' || line[1] == ' ') continue;
    std::string name = line.substr(1);
    if (name.starts_with("[]")) name = name.substr(2);
    if (name.starts_with("|")) name = name.substr(1);
    names.insert(name);
  }
  return names;
}

// A rule without its class would parse into a G_Err list and compile to
// nothing: the grammar text and the table of node classes must agree.
TEST(SyntaxTree, EveryRuleOfTheGrammarMakesItsOwnClass) {
  const std::set<std::string> rules = GrammarRuleNames();
  ASSERT_GT(rules.size(), 20u);
  for (const std::string& rule : rules) {
    const std::string made = CreateSyntaxList(rule)->ClassName();
    // Comments are plain lists: they compile to nothing.
    EXPECT_EQ(made, rule == "Comment" ? "TResList" : "G_" + rule) << rule;
  }
  EXPECT_STREQ(CreateSyntaxList("")->ClassName(), "G_Err");
  EXPECT_STREQ(CreateSyntaxList("NoSuchRule")->ClassName(), "G_Err");
}

// A list keeps its first items inside itself and the rest outside: deleting,
// taking and truncating across that border keep the order and free what
// they remove.
TEST(ResultList, ItemOperationsKeepTheOrderAcrossTheInlineBorder) {
  const char text[] = "abcdefg";
  TLexElem tokens[7];
  for (int i = 0; i < 7; ++i) tokens[i] = TLexElem{nullptr, text + i, text + i + 1};
  auto letters = [](const TResList& list) {
    std::string s;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      s += list.Token(i) ? list.Token(i)->Text() : "(" + std::to_string(list.List(i)->Count()) + ")";
    }
    return s;
  };
  G_Err list;
  for (int i = 0; i < 7; ++i) {
    if (i == 4) {
      auto nested = std::make_unique<G_Err>();
      nested->Add(TResultItem{&tokens[0], nullptr});
      list.Add(TResultItem{nullptr, std::move(nested)});
    } else {
      list.Add(TResultItem{&tokens[i], nullptr});
    }
  }
  EXPECT_EQ(letters(list), "abcd(1)fg");
  list.Delete(1);
  EXPECT_EQ(letters(list), "acd(1)fg");
  list.Delete(3);
  EXPECT_EQ(letters(list), "acdfg");
  TResultItem last = list.TakeLast();
  EXPECT_EQ(last.token, &tokens[6]);
  EXPECT_EQ(letters(list), "acdf");
  list.Add(TResultItem{nullptr, std::make_unique<G_Err>()});
  list.Add(TResultItem{&tokens[1], nullptr});
  EXPECT_EQ(letters(list), "acdf(0)b");
  list.Truncate(2);
  EXPECT_EQ(letters(list), "ac");
  list.Add(TResultItem{&tokens[4], nullptr});
  EXPECT_EQ(letters(list), "ace");
}


}  // namespace
}  // namespace zarvo
