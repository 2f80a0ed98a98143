/*
 * Builds a lexical table from definition lines and splits a source into tokens with it. The
 * constructor numbers the root's rules and files each one under every byte its first set holds,
 * with literals kept apart and longest first. Tokenize then tries, at each position, only the
 * rules filed under that byte and keeps the longest match.
 */
#include "lang/lexer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zarvo {
namespace {

void Note(LexSkips::Bytes& bytes, std::ptrdiff_t offset) {
  // Only the first note records the offset; later ones just count.
  if (bytes.count++ == 0) bytes.first = static_cast<std::size_t>(offset);
}

}  // namespace

TLexTable::TLexTable(const std::vector<std::string>& definition)
    : root_(BuildLexRules(ReadDefinitionText(definition))) {
  for (std::size_t i = 0; i < root_->children.size(); ++i) {
    root_->children[i]->index = static_cast<std::int32_t>(i);
  }
  for (const auto& rule : root_->children) {
    // Rules from "*Stop" on keep their index, and FindRule still finds them, but Tokenize never
    // tries them.
    if (rule->name == "*Stop") break;
    const bool literal = rule->link->kind == RuleKind::kLiteral;
    // A literal of no bytes matches nothing, which never counts.
    if (literal && rule->link->name.empty()) continue;
    for (int b = 0; b < 256; ++b) {
      if (rule->first.Test(static_cast<std::uint8_t>(b))) (literal ? literals_ : others_)[b].push_back(rule.get());
    }
  }
  for (auto& literals : literals_) {
    // Longest first, so the first literal that matches is the longest; stable, so literals of
    // equal length keep definition order.
    std::stable_sort(literals.begin(), literals.end(), [](const TLexRule* a, const TLexRule* b) {
      return a->link->name.size() > b->link->name.size();
    });
  }
}

const TLexRule* TLexTable::FindRule(std::string_view name) const {
  for (const auto& rule : root_->children) {
    if (rule->name == name) return rule.get();
  }
  return nullptr;
}

std::unique_ptr<TLexList> TLexTable::Tokenize(std::string_view source) const {
  const char* p = source.data();
  const char* end = p + source.size();
  if (source.empty()) return std::make_unique<TLexList>(p);
  // Everything from the first NUL on is left out of every match.
  if (const void* nul = std::memchr(p, '\0', source.size())) end = static_cast<const char*>(nul);
  auto list = std::make_unique<TLexList>(p);
  list->Items().reserve(source.size() / 4);
  while (p < end) {
    const TLexRule* kept = nullptr;
    const char* kept_end = p;
    bool capped = false;
    // The longest match wins, the earliest rule among equally long ones.
    const auto b = static_cast<std::uint8_t>(*p);
    for (const TLexRule* rule : literals_[b]) {
      const std::string& text = rule->link->name;
      if (static_cast<std::size_t>(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0) {
        kept = rule;
        kept_end = p + text.size();
        break;
      }
    }
    for (const TLexRule* rule : others_[b]) {
      const char* q = MatchLexRule(*rule->link, p, end, &capped);
      // A non-literal wins when it is longer, or as long and earlier; e.g. a literal of 2 bytes
      // loses to a rule matching 4 bytes here.
      if (q != nullptr && (q > kept_end || (q == kept_end && kept != nullptr && rule->index < kept->index))) {
        kept = rule;
        kept_end = q;
      }
    }
    // Any rule tried may set this, whether it is kept or not.
    if (capped) Note(list->skips.capped, p - source.data());
    if (kept != nullptr) {
      list->Items().push_back(TLexElem{kept, p, kept_end});
      p = kept_end;
    } else {
      if (b != ' ' && b != '\t' && b != '\r' && b != '\n') Note(list->skips.bytes[b], p - source.data());
      ++p;
    }
  }
  return list;
}

}  // namespace zarvo
