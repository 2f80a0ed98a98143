#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/lex_list.h"
#include "lang/lex_rule.h"

namespace zarvo {

// The lexical table built from a lexical definition text, and the tokenizer
// that runs on it.
class TLexTable {
 public:
  explicit TLexTable(const std::vector<std::string>& definition);

  // The root's rule of that name (the first one), or nullptr.
  const TLexRule* FindRule(std::string_view name) const;
  std::size_t RuleCount() const { return root_->children.size(); }

  // Splits `source` into tokens; it ends at its first NUL byte.  At each
  // position the longest match of a token rule wins, the earliest rule among
  // equally long ones; a match of nothing never counts, and a byte that
  // starts no token is skipped (and noted in the list's `skips`, as is a
  // token where a repetition stopped at its cap).
  std::unique_ptr<TLexList> Tokenize(std::string_view source) const;

 private:
  std::unique_ptr<TLexRule> root_;
  // For each byte, the token rules (those before "*Stop") whose first-byte
  // set holds it: the literals, longest first (the first that matches is
  // the longest, and the earliest rule of its text), and the others in rule
  // order.
  std::array<std::vector<const TLexRule*>, 256> literals_;
  std::array<std::vector<const TLexRule*>, 256> others_;
};

}  // namespace zarvo
