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
    {"Program", &Make<G_Program>},
    {"Extends", &Make<G_Extends>},
    {"Sentence", &Make<G_Sentence>},
    {"ExprS", &Make<G_ExprS>},
    {"Expr", &Make<G_Expr>},
    {"RVal", &Make<G_RVal>},
    {"OrEx", &Make<G_OrEx>},
    {"AndEx", &Make<G_AndEx>},
    {"CompEx", &Make<G_CompEx>},
    {"IsEx", &Make<G_IsEx>},
    {"ASEx", &Make<G_ASEx>},
    {"IncEx", &Make<G_IncEx>},
    {"MDEx", &Make<G_MDEx>},
    {"Una", &Make<G_Una>},
    {"Par", &Make<G_Par>},
    {"Const", &Make<G_Const>},
    {"This", &Make<G_This>},
    {"NewObj", &Make<G_NewObj>},
    {"ResourceVal", &Make<G_ResourceVal>},
    {"LVal", &Make<G_LVal>},
    {"LValE", &Make<G_LValE>},
    {"ArgList", &Make<G_ArgList>},
    {"Block", &Make<G_Block>},
    {"While", &Make<G_While>},
    {"For", &Make<G_For>},
    {"Forin", &Make<G_Forin>},
    {"If", &Make<G_If>},
    {"Break", &Make<G_Break>},
    {"Return", &Make<G_Return>},
    {"FuncDecl", &Make<G_FuncDecl>},
    {"NativeDecl", &Make<G_NativeDecl>},
    {"VArgList", &Make<G_VArgList>},
    {"VarBlock", &Make<G_VarBlock>},
    {"VarDecl", &Make<G_VarDecl>},
    {"Comment", &Make<TResList>},
};

int CompileItem0(TResList& list, TContext& context) {
  if (list.Count() == 0 || list.List(0) == nullptr) return 0;
  return list.List(0)->Compile(context);
}

}  // namespace

std::unique_ptr<TResList> CreateSyntaxList(std::string_view name) {
  for (const auto& c : kSyntaxClasses) {
    if (c.name == name) return c.make();
  }
  return std::make_unique<G_Err>();
}

int G_Err::Compile(TContext&) {
  ShowMessage("Error!? Usrsub");
  return 0;
}

int G_Sentence::Compile(TContext& context) { return CompileItem0(*this, context); }
int G_Una::Compile(TContext& context) { return CompileItem0(*this, context); }

}  // namespace zarvo
