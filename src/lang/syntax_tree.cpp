/*
 * Maps grammar node names to syntax-tree classes through a table built from the class list, and
 * defines the compile steps of the error list and the two alternatives rules.
 */
#include "lang/syntax_tree.h"

#include <string_view>

#include "platform/messages.h"

namespace zarvo {
namespace {

template <class T>
std::unique_ptr<TResList> Make() {
  return std::make_unique<T>();
}

struct SyntaxClass {
  std::string_view name;
  std::unique_ptr<TResList> (*make)();
};

constexpr SyntaxClass kSyntaxClasses[] = {
#define ZARVO_SYNTAX_CLASS_ROW(name) {#name, &Make<G_##name>},
    ZARVO_SYNTAX_NODES(ZARVO_SYNTAX_CLASS_ROW)
#undef ZARVO_SYNTAX_CLASS_ROW
    {"Comment", &Make<TResList>},
};

int CompileItem0(TResList& list, TContext& context) {
  // When item 0 is a token, or a group that matched nothing, nothing is compiled and the result is
  // 0.
  if (list.Count() == 0 || list.List(0) == nullptr) return 0;
  return list.List(0)->Compile(context);
}

}  // namespace

std::unique_ptr<TResList> CreateSyntaxList(std::string_view name) {
  // A linear scan that takes the first row whose name matches exactly.
  for (const auto& c : kSyntaxClasses) {
    if (c.name == name) return c.make();
  }
  return std::make_unique<G_Err>();
}

G_Err detail::empty_group;

int G_Err::Compile(TContext&) {
  ShowMessage("Error!? Usrsub");
  return 0;
}

int G_Sentence::Compile(TContext& context) { return CompileItem0(*this, context); }
int G_Una::Compile(TContext& context) { return CompileItem0(*this, context); }

}  // namespace zarvo
