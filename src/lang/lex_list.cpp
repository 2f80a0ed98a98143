/*
 * Removes every token of one lexical rule, keeping the rest in order.
 */
#include "lang/lex_list.h"

#include <algorithm>

namespace zarvo {

void TLexList::RemoveRule(const TLexRule* rule) {
  std::erase_if(items_, [rule](const TLexElem& e) { return e.rule == rule; });
}

}  // namespace zarvo
