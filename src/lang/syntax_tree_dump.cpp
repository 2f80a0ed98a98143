/*
 * Writes a tree depth first, with two spaces of indent per level, and puts each token line one
 * level below its list.
 */
#include "lang/syntax_tree_dump.h"

#include "lang/lex_rule.h"
#include "lang/syntax_tree.h"

namespace zarvo {
namespace {

void Dump(const TResList& list, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += list.ClassName();
  out += '\n';
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (const TLexElem* token = list.Token(i)) {
      out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
      out += token->rule->name;
      out += ' ';
      out.append(token->start, token->end);
      out += '\n';
    } else if (const TResList* nested = list.List(i)) {
      Dump(*nested, depth + 1, out);
    } else {
      // An empty item prints as the shared empty group, so it shows as a G_Err line one level
      // down.
      Dump(EmptyGroup(), depth + 1, out);
    }
  }
}

}  // namespace

std::string DumpSyntaxTree(const TResList& tree) {
  std::string out;
  Dump(tree, 0, out);
  return out;
}

}  // namespace zarvo
