#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/gram_rule.h"
#include "lang/lex_list.h"
#include "lang/lexer.h"
#include "lang/parser.h"
#include "lang/result_list.h"

namespace zarvo {

// The language front end's engine: a lexical definition and a grammar
// definition, both definition texts, drive a tokenizer and a backtracking
// parser.  The tables are built on the first Tokenize call and then shared
// by every compilation.
class TYup {
 public:
  // Registers the new engine as the process's engine instance.
  TYup();
  ~TYup();
  TYup(const TYup&) = delete;
  TYup& operator=(const TYup&) = delete;

  // The engine instance of the process: the one created last, or nullptr.
  static TYup* Instance();

  void SetLexNode(const std::vector<std::string>& lines) { lex_node_ = lines; }
  void SetGramNode(const std::vector<std::string>& lines) { gram_node_ = lines; }
  const std::vector<std::string>& LexNode() const { return lex_node_; }
  const std::vector<std::string>& GramNode() const { return gram_node_; }
  // Decides the result-list class of each grammar node; must be set before
  // the tables are built.
  OnCreateListHandler OnCreateList;

  // Builds the tables if need be (throws EYupError without an OnCreateList
  // handler), then tokenizes `source` up to its first NUL byte.
  std::unique_ptr<TLexList> Tokenize(std::string_view source);

  // Parses a token list made by Tokenize with the grammar's first rule:
  // the tree, or nullptr when the tokens are not a program (then
  // `tokens.last_matched_start` marks the syntax error).
  std::unique_ptr<TResList> Parse(TLexList& tokens);
  std::unique_ptr<TResList> Parse(TLexList& tokens, ParseMode mode);

  bool Built() const { return built_; }
  // The lexical rule of that name, once built (nullptr otherwise).
  const TLexRule* FindLexRule(std::string_view name) const;

 private:
  void Build();

  std::vector<std::string> lex_node_;
  std::vector<std::string> gram_node_;
  bool built_ = false;
  std::unique_ptr<TLexTable> lex_;
  std::unique_ptr<TGramRule> grammar_;
};

// The script language's engine: a TYup with the built-in lexical and
// grammar definitions and the syntax-tree classes, built on first use.
// Created once for the process.
TYup& LanguageEngine();

// The built-in definition texts of the script language.
std::string_view LexicalDefinitionText();
std::string_view GrammarDefinitionText();

}  // namespace zarvo
