#include "lang/parser.h"

#include "lang/lex_rule.h"
#include "lang/tree_arena.h"
#include "platform/address_sanitizer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarvo {
namespace {

// Matches a plain parse may spend per token before it starts again with a
// memo table.  Ordinary code needs about 12; calls nested 8 deep in one
// statement need over 400 for that statement, and every further level
// doubles it.  The base lets a short source with one such statement finish
// without the table (about a third of a millisecond of work).
constexpr std::int64_t kWorkPerToken = 100;
constexpr std::int64_t kWorkBase = 10000;

// The outcome of one rule at one token, as the plain parser would find it
// again.
struct MemoEntry {
  const TResList* result = nullptr;  // success: the tree made then (alive until the parse ends)
  const char* last = nullptr;        // last-matched start after the match, when `matched`
  std::int32_t end = 0;              // cursor after a success
  std::int32_t depth = 0;            // deepest nesting entered, relative to the match
  bool ok = false;
  bool matched = false;              // whether the match matched any token
};

class Parser {
 public:
  Parser(TLexList& tokens, std::size_t rule_count, bool memo, std::int64_t budget)
      : tokens_(tokens),
        items_(tokens.Items().data()),
        token_count_(tokens.Count()),
        memo_(memo),
        budget_(budget) {
    if (memo_) slots_.assign(rule_count * (tokens_.Count() + 1), -1);
    // Each token's class for the nodes' entry tables, and the end's.
    classes_.reserve(token_count_ + 1);
    for (std::size_t i = 0; i < token_count_; ++i) classes_.push_back(TokenClassOf(items_[i].rule->index));
    classes_.push_back(0);
  }

  // `node` is what a child's link points to.
  bool Match(const TGramRule& node, TResultItem& out) {
    if (aborted_) return false;
    if (++work_ > budget_) {
      aborted_ = over_budget_ = true;
      return false;
    }
    using Mode = TGramRule::Mode;
    switch (node.mode) {
      case Mode::kTerminal:
        return Terminal(node, out);
      case Mode::kReference:  // always to another rule
        return Match(*node.link, out);
      case Mode::kNever:
        return false;
      case Mode::kRuleSequence:
      case Mode::kSequence:
      case Mode::kAlternatives:
        break;
    }
    const std::uint8_t entry = node.entry[classes_[static_cast<std::size_t>(tokens_.cursor)]];
    if (entry & TGramRule::kCannotStart) return false;
    if (depth_ >= kMaxParseDepth) {
      aborted_ = true;
      return false;
    }
    if (entry & TGramRule::kMatchesEmpty) {
      // What matching the group would give: its first child fails at once,
      // so it matches nothing.
      peak_ = std::max(peak_, depth_);
      out = TResultItem{};
      ++successes_;
      return true;
    }
    if (node.mode == Mode::kRuleSequence) return memo_ ? MemoSequence(node, out) : RuleSequence(node, out);
    return Nested(node, out);
  }

  bool aborted() const { return aborted_; }
  bool over_budget() const { return over_budget_; }

  // Keeps a discarded tree alive until the parse ends, since memo entries
  // may still point into it.
  void Discard(std::unique_ptr<TResList> list) {
    if (memo_ && list != nullptr) graveyard_.push_back(std::move(list));
  }

 private:
  bool Terminal(const TGramRule& node, TResultItem& out) {
    auto at = static_cast<std::size_t>(tokens_.cursor);
    if (node.token_rule == nullptr || at >= token_count_) return false;
    const TLexElem& token = items_[at];
    if (token.rule != node.token_rule) return false;
    tokens_.last_matched_start = token.start;
    matched_ = true;
    ++tokens_.cursor;
    tokens_.furthest = std::max(tokens_.furthest, tokens_.cursor);
    out = TResultItem{&token, nullptr};
    ++successes_;
    return true;
  }

  bool Nested(const TGramRule& node, TResultItem& out) {
    peak_ = std::max(peak_, depth_);
    ++depth_;
    bool ok = node.kind == RuleKind::kSequence ? Sequence(node, out) : Alternatives(node, out);
    --depth_;
    return ok;
  }

  bool Alternatives(const TGramRule& node, TResultItem& out) {
    std::int32_t start = tokens_.cursor;
    for (const TGramRule* child : node.targets) {
      if (Match(*child, out)) return true;
      tokens_.cursor = start;
      if (aborted_) break;
    }
    return false;
  }

  bool Sequence(const TGramRule& node, TResultItem& out) {
    std::int32_t start = tokens_.cursor;
    // Made when the first item is: most optional groups match nothing.
    std::unique_ptr<TResList> list;
    std::int32_t count = 0;
    while (count < node.max_count && !aborted_) {
      std::int32_t repetition_start = tokens_.cursor;
      std::size_t items = list != nullptr ? list->Count() : 0;
      bool ok = true;
      // Whether the item appended last is the rule match `latest_` describes
      // (alternatives hand their choice on unchanged).
      bool last_is_latest = false;
      Outcome last_outcome;
      const TGramRule* const final_child = node.targets.empty() ? nullptr : node.targets.back();
      for (const TGramRule* child : node.targets) {
        TResultItem item;
        if (!Match(*child, item)) {
          ok = false;
          break;
        }
        last_is_latest = item.list != nullptr && latest_serial_ == successes_;
        // Only a later child's failure hands it back: after the final child
        // the repetition is complete.
        if (last_is_latest && child != final_child) last_outcome = latest_;
        if (list == nullptr) {
          list = node.prototype->NewEmpty();
          list->Reserve(node.children.size());
        }
        list->Add(std::move(item));
      }
      if (!ok) {
        tokens_.cursor = repetition_start;
        if (list != nullptr) {
          if (last_is_latest && list->Count() > items) Spare(last_outcome, list->TakeLast().list);
          while (list->Count() > items) Discard(list->TakeLast().list);
        }
        break;
      }
      ++count;
    }
    if (count < node.min_count || aborted_) {
      tokens_.cursor = start;
      Discard(std::move(list));
      return false;
    }
    if (node.empty_group) {
      if (list != nullptr && list->Count() == 0) list.reset();
    } else if (list == nullptr) {
      list = node.prototype->NewEmpty();
    }
    out = TResultItem{nullptr, std::move(list)};
    ++successes_;
    return true;
  }

  // A rule's match in a plain parse.  An assignment's target and a
  // statement's call are both name chains: the chain is matched as a
  // target, the target fails for want of "=", and the same rule then
  // matches the same tokens again as a value, at every level of nested
  // calls.  So the match that failed only for what followed it is kept
  // (one at a time) and handed to the next match of that rule at that
  // token, as the memo table would; the work of nested calls grows with
  // their number instead of doubling per level.
  bool RuleSequence(const TGramRule& node, TResultItem& out) {
    if (spare_list_ != nullptr && spare_.rule == &node && spare_.start == tokens_.cursor) {
      if (!Replay(spare_)) return false;
      out = TResultItem{nullptr, std::move(spare_list_)};
      latest_ = spare_;
      latest_serial_ = ++successes_;
      return true;
    }
    const std::int32_t start = tokens_.cursor;
    int outer_peak = std::exchange(peak_, depth_);
    bool outer_matched = std::exchange(matched_, false);
    bool ok = Nested(node, out);
    if (ok && !aborted_) {
      latest_ = Outcome{&node, start, tokens_.cursor, peak_ - depth_, tokens_.last_matched_start, matched_};
      latest_serial_ = successes_;
    }
    peak_ = std::max(outer_peak, peak_);
    matched_ = outer_matched || matched_;
    return ok;
  }

  // What a successful match of a rule did, so that handing its tree out
  // again looks the same as matching anew.
  struct Outcome {
    const TGramRule* rule = nullptr;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t depth = 0;  // deepest nesting entered, relative to the match
    const char* last = nullptr;
    bool matched = false;
  };

  // Applies a remembered successful match at the current depth: false (and
  // the parse aborted) when matching anew here would pass the nesting cap.
  bool Replay(const Outcome& e) {
    if (!Reenter(e.depth, e.matched, e.last)) return false;
    tokens_.cursor = e.end;
    return true;
  }

  // What matching a rule again here would do to the nesting and to the
  // last-matched token, from a remembered match that went `depth` levels
  // deep: false (and the parse aborted) when it would pass the nesting cap.
  bool Reenter(std::int32_t depth, bool matched, const char* last) {
    if (depth_ + depth >= kMaxParseDepth) {
      aborted_ = true;
      return false;
    }
    peak_ = std::max(peak_, depth_ + depth);
    if (matched) {
      tokens_.last_matched_start = last;
      matched_ = true;
    }
    return true;
  }

  void Spare(const Outcome& outcome, std::unique_ptr<TResList> list) {
    if (memo_) return Discard(std::move(list));
    spare_ = outcome;
    spare_list_ = std::move(list);
  }

  bool MemoSequence(const TGramRule& node, TResultItem& out) {
    std::size_t key = static_cast<std::size_t>(node.rule_index) * (tokens_.Count() + 1) +
                      static_cast<std::size_t>(tokens_.cursor);
    if (slots_[key] >= 0) {
      const MemoEntry& e = entries_[static_cast<std::size_t>(slots_[key])];
      if (!Reenter(e.depth, e.matched, e.last) || !e.ok) return false;
      tokens_.cursor = e.end;
      out = TResultItem{nullptr, e.result->Clone()};
      return true;
    }
    int outer_peak = std::exchange(peak_, depth_);
    bool outer_matched = std::exchange(matched_, false);
    bool ok = Nested(node, out);
    if (!aborted_) {
      MemoEntry e;
      e.result = ok ? out.list.get() : nullptr;
      e.last = tokens_.last_matched_start;
      e.end = tokens_.cursor;
      e.depth = peak_ - depth_;
      e.ok = ok;
      e.matched = matched_;
      slots_[key] = static_cast<std::int32_t>(entries_.size());
      entries_.push_back(e);
    }
    peak_ = std::max(outer_peak, peak_);
    matched_ = outer_matched || matched_;
    return ok;
  }

  TLexList& tokens_;
  const TLexElem* items_;
  std::size_t token_count_;
  std::vector<std::uint32_t> classes_;
  bool memo_;
  std::int64_t budget_;
  std::int64_t work_ = 0;
  bool aborted_ = false;
  bool over_budget_ = false;
  int depth_ = 0;
  int peak_ = 0;
  bool matched_ = false;
  std::vector<std::int32_t> slots_;
  std::vector<MemoEntry> entries_;
  std::vector<std::unique_ptr<TResList>> graveyard_;
  // Successful matches so far, and the plain parse's last successful rule
  // match with its number: when no match succeeded after it, the result in
  // hand is that rule's tree (owned by whoever took it).
  std::uint64_t successes_ = 0;
  Outcome latest_;
  std::uint64_t latest_serial_ = UINT64_MAX;
  Outcome spare_;
  std::unique_ptr<TResList> spare_list_;
};

std::unique_ptr<TResList> Attempt(const TGramRule& start, std::size_t rule_count, TLexList& tokens,
                                  bool memo, std::int64_t budget, bool& over_budget) {
  Parser parser(tokens, rule_count, memo, budget);
  tokens.cursor = 0;
  TResultItem out;
  bool ok = parser.Match(*start.link, out);
  over_budget = parser.over_budget();
  if (!ok || parser.aborted() || static_cast<std::size_t>(tokens.cursor) != tokens.Count()) {
    parser.Discard(std::move(out.list));
    return nullptr;
  }
  if (out.IsToken()) {
    // A start rule that is a single token still gives a tree.
    auto list = start.link->prototype->NewEmpty();
    list->Add(std::move(out));
    return list;
  }
  return std::move(out.list);
}

}  // namespace

std::size_t ParseStackBytes(std::size_t tokens) {
  // Frames grow under AddressSanitizer and without optimisation.
#if defined(ZARVO_ADDRESS_SANITIZER) || !defined(__OPTIMIZE__)
  constexpr std::size_t kPerLevel = 8192;
#else
  constexpr std::size_t kPerLevel = 2048;
#endif
  constexpr std::size_t kLevelsPerToken = 16;
  constexpr std::size_t kBaseLevels = 64;
  const std::size_t cap = kMaxParseDepth;
  return (tokens >= cap ? cap : std::min(kLevelsPerToken * tokens + kBaseLevels, cap)) * kPerLevel;
}

std::unique_ptr<TResList> ParseTokens(const TGramRule& root, TLexList& tokens) {
  return ParseTokens(root, tokens, ParseMode::kAuto);
}

std::unique_ptr<TResList> ParseTokens(const TGramRule& root, TLexList& tokens, ParseMode mode) {
  tokens.cursor = 0;
  tokens.furthest = 0;
  if (root.children.empty()) return nullptr;
  const TGramRule& start = *root.children[0];
  std::size_t rule_count = root.children.size();
  const char* last_before = tokens.last_matched_start;
  std::int64_t budget = kWorkBase + kWorkPerToken * static_cast<std::int64_t>(tokens.Count());
  bool over_budget = false;
  // Every list the parse makes, kept or dropped, comes from one arena,
  // which the tree's root takes along, or which goes here with a failure.
  auto arena = std::make_unique<TTreeArena>();
  std::unique_ptr<TResList> tree;
  {
    TreeArenaScope scope(arena.get());
    if (mode != ParseMode::kAuto) {
      tree = Attempt(start, rule_count, tokens, mode == ParseMode::kMemo, INT64_MAX, over_budget);
    } else {
      tree = Attempt(start, rule_count, tokens, false, budget, over_budget);
      if (over_budget) {
        tokens.last_matched_start = last_before;
        tree = Attempt(start, rule_count, tokens, true, INT64_MAX, over_budget);
      }
    }
  }
  if (tree != nullptr) tree->AdoptArena(std::move(arena));
  return tree;
}

}  // namespace zarvo
