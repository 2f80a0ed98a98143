#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "lang/compile_context.h"
#include "lang/lex_list.h"
#include "lang/result_list.h"
#include "lang/syntax_tree.h"

namespace zarvo {

// Reading a syntax tree by the item positions its grammar fixes.  The
// parser only makes trees of those shapes; a tree of another shape is a
// fault of the compiler, reported like a compile failure, never a crash.

// The list at an item; a group that matched nothing reads as an empty one.
inline TResList& ListAt(const TResList& list, std::size_t i) {
  if (i < list.Count()) {
    const TResultItem& item = list.Item(i);
    if (item.list != nullptr) return *item.list;
    if (item.token == nullptr) return EmptyGroup();
  }
  throw std::logic_error("syntax tree: no list at an item");
}

inline const TLexElem& TokenAt(const TResList& list, std::size_t i) {
  if (i >= list.Count() || list.Token(i) == nullptr) throw std::logic_error("syntax tree: no token at an item");
  return *list.Token(i);
}

inline std::string TextAt(const TResList& list, std::size_t i) { return TokenAt(list, i).Text(); }

inline int CompileAt(const TResList& list, std::size_t i, TContext& context) {
  return ListAt(list, i).Compile(context);
}

// An optional group: present when it holds any item.
inline bool HasItems(const TResList& list, std::size_t i) { return ListAt(list, i).Count() > 0; }

}  // namespace zarvo

namespace zarvo {

// The first token of a node's text, or null when it holds none.
inline const TLexElem* FirstToken(const TResList& list) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (const TLexElem* token = list.Token(i)) return token;
    if (const TResList* nested = list.List(i)) {
      if (const TLexElem* token = FirstToken(*nested)) return token;
    }
  }
  return nullptr;
}

// Remembers where the token starts, so a compile error raised while it is
// compiled names its line and column.
inline void MarkPlace(TContext& context, const TLexElem& token) {
  if (context.source != nullptr) context.placeOffset = static_cast<std::int32_t>(token.start - context.source);
}

}  // namespace zarvo
