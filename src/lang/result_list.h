#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "lang/lex_list.h"
#include "lang/result_items.h"
#include "lang/tree_arena.h"

namespace zarvo {

class TContext;  // the compiler's state while it generates code

// The ordered results of one match of a grammar construct.  Tokens point
// into the token list, which must outlive the tree and stay unchanged.
class TResultList {
 public:
  TResultList() = default;
  TResultList(const TResultList&) = delete;
  TResultList& operator=(const TResultList&) = delete;
  virtual ~TResultList();

  // A list made while a parse runs comes from the parse's arena
  // (tree_arena.h) and is never freed alone: deleting it does nothing, and
  // its arena goes with the tree's root (AdoptArena) in one step.  Other
  // lists are ordinary heap objects.
  static void* operator new(std::size_t size);
  static void operator delete(TResultList* list, std::destroying_delete_t);
  // For a constructor that throws.
  static void operator delete(void* block);

  // Makes this list, the root of a tree made in `arena`, the arena's owner:
  // deleting the list frees the arena and with it the whole tree.
  void AdoptArena(std::unique_ptr<TTreeArena> arena);

  std::size_t Count() const { return items_.size(); }
  const TResultItem& Item(std::size_t i) const { return items_[i]; }
  // The token at `i`, or nullptr when that item is a list.
  const TLexElem* Token(std::size_t i) const { return items_[i].token; }
  // The list at `i`, or nullptr when that item is a token or a group that
  // matched nothing (ListAt in syntax_access.h reads the latter as empty).
  TResList* List(std::size_t i) const { return items_[i].list.get(); }

  void Add(TResultItem&& item) { items_.push_back(std::move(item)); }
  void Reserve(std::size_t count) { items_.reserve(count); }
  // Removes the item at `i`, freeing it when it is a list.
  void Delete(std::size_t i);
  // Removes (and frees) every item from `count` on.
  void Truncate(std::size_t count);
  // Removes the last item and hands it to the caller.
  TResultItem TakeLast();

 private:
  TResultItems items_;
  TTreeArena* owned_arena_ = nullptr;
};

// The base of every syntax-tree class.  The parser makes a fresh, empty list
// of the same class as a grammar node's prototype for each match.
class TResList : public TResultList {
 public:
  // Generates this construct's code; the base generates nothing.
  virtual int Compile(TContext& context);
  // A new, empty list of this object's class.
  virtual std::unique_ptr<TResList> NewEmpty() const { return std::make_unique<TResList>(); }
  // The class name, for listings of the tree.
  virtual const char* ClassName() const { return "TResList"; }
  // A deep copy: same classes, same tokens.
  std::unique_ptr<TResList> Clone() const;
};

}  // namespace zarvo
