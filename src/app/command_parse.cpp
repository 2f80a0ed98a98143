#include <cstdio>
#include <string>
#include <vector>

#include "app/source_file.h"
#include "lang/syntax_tree_dump.h"
#include "lang/yup.h"
#include "platform/text_encoding.h"

namespace zarvo::app {

// zarvo parse FILE: the syntax tree of a class source, parsed as the
// compiler parses it (comments dropped), or the offset of its syntax error.
int RunParse(const std::vector<std::string>& args) {
  auto source = ReadSourceArgument(args, "parse");
  if (!source) return kNothingDone;
  TYup& yup = LanguageEngine();
  auto tokens = yup.Tokenize(*source);
  tokens->RemoveRule(yup.FindLexRule("COMM"));
  auto tree = yup.Parse(*tokens);
  if (!tree) {
    Complain("%s: syntax error at offset %td", args[0].c_str(), tokens->ErrorOffset());
    return 1;
  }
  std::string out = Cp932ToUtf8(DumpSyntaxTree(*tree));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace zarvo::app
