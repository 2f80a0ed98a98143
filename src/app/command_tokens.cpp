#include <cstdio>
#include <string>
#include <vector>

#include "app/source_file.h"
#include "lang/lex_rule.h"
#include "lang/yup.h"
#include "platform/text_encoding.h"

namespace zarvo::app {

// zarvo tokens FILE: the tokens of a class source, one a line: the lexical
// rule's name and the token's text.
int RunTokens(const std::vector<std::string>& args) {
  auto source = ReadSourceArgument(args, "tokens");
  if (!source) return kNothingDone;
  auto tokens = LanguageEngine().Tokenize(*source);
  std::string out;
  for (const auto& token : tokens->Items()) {
    out += token.rule->name + " " + Cp932ToUtf8(token.Text()) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace zarvo::app
