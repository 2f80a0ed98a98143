#include "lang/syntax_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace zarvo
