/*
 * Holds one engine's definition lines and builds its tokenizer and grammar tables on the first
 * Tokenize or Parse. It tracks the last constructed engine in a static slot, and LanguageEngine
 * sets up the built-in engine once.
 */
#include "lang/yup.h"

#include "lang/parser.h"
#include "lang/syntax_tree.h"

namespace zarvo {
namespace {

TYup*& InstanceSlot() {
  static TYup* instance = nullptr;
  return instance;
}

}  // namespace

TYup::TYup() { InstanceSlot() = this; }

TYup::~TYup() {
  // A newer engine may already hold the slot; it is then left alone.
  if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

TYup* TYup::Instance() { return InstanceSlot(); }

void TYup::Build() {
  auto lex = std::make_unique<TLexTable>(lex_node_);
  // Both tables go into locals first, so a throw leaves built_ false and the members unchanged.
  auto grammar = BuildGramRules(ReadDefinitionText(gram_node_), *lex, OnCreateList);
  lex_ = std::move(lex);
  grammar_ = std::move(grammar);
  built_ = true;
}

std::unique_ptr<TLexList> TYup::Tokenize(std::string_view source) {
  if (!built_) Build();
  return lex_->Tokenize(source);
}

std::unique_ptr<TResList> TYup::Parse(TLexList& tokens) {
  if (!built_) Build();
  return ParseTokens(*grammar_, tokens);
}

std::unique_ptr<TResList> TYup::Parse(TLexList& tokens, ParseMode mode) {
  if (!built_) Build();
  return ParseTokens(*grammar_, tokens, mode);
}

const TLexRule* TYup::FindLexRule(std::string_view name) const {
  return lex_ ? lex_->FindRule(name) : nullptr;
}

TYup& LanguageEngine() {
  static TYup* engine = [] {
    static TYup yup;
    yup.SetLexNode(SplitDefinitionLines(LexicalDefinitionText()));
    yup.SetGramNode(SplitDefinitionLines(GrammarDefinitionText()));
    yup.OnCreateList = [](std::string_view name) { return CreateSyntaxList(name); };
    // Builds the tables now, not during a later compile.
    yup.Tokenize("");
    return &yup;
  }();
  return *engine;
}

}  // namespace zarvo
