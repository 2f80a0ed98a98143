#include <cstdio>
#include <string>
#include <vector>

#include "app/source_file.h"
#include "lang/syntax_tree_dump.h"
#include "lang/yup.h"
#include "platform/large_stack.h"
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
  // Parsing, the dump and freeing the tree recurse as deep as the source
  // nests: on the stack made for that, as the compiler does.
  bool parsed = false;
  std::string out;
  RunOnLargeStack(ParseStackBytes(tokens->Count()), [&] {
    auto tree = yup.Parse(*tokens);
    if (!tree) return;
    parsed = true;
    out = Cp932ToUtf8(DumpSyntaxTree(*tree));
  });
  if (!parsed) {
    Complain("%s: syntax error at offset %td", args[0].c_str(), tokens->ErrorOffset());
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace zarvo::app
