// Mutations of scripts at the level of tokens and statements, for the
// script fuzzer: like-for-like token swaps, operands traded for other
// operands, whole statements dropped, repeated, moved, wrapped in a loop or
// a condition, or spliced in from another script or from a table of known
// statements.  Every change keeps brackets balanced and statements whole, so
// that most mutants still compile and the fuzzer's time goes to running them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::fuzz {

// The kinds of change, for the fuzzer's statistics.
enum class ScriptChange : std::uint8_t {
  kSwapToken,
  kSwapOperand,
  kDropStatement,
  kRepeatStatement,
  kKnownStatement,
  kCopyStatement,
  kWrapStatement,
  kMoveStatement,
  kSplice,
  kCount
};

const char* ScriptChangeName(ScriptChange change);

// A script split into tokens (comments dropped), and the places where a
// statement may start: inside a block, or at the top level past the class's
// last declaration, never inside parentheses.  The tokens are views into
// the texts they came from (this script's, a spliced one's, the mutator's
// own tables), which must outlive them: a token per allocation cost the
// fuzzer a tenth of its time.
class ScriptTokens {
 public:
  explicit ScriptTokens(std::string_view text);

  const std::vector<std::string_view>& Tokens() const { return tokens_; }
  // The tokens joined again, one statement a line.
  std::string Text() const;

  // Makes one change chosen with `random`; says which.
  ScriptChange Mutate(std::uint32_t random_seed);
  // Inserts one whole statement of `other` at a statement start of this one.
  void SpliceFrom(const ScriptTokens& other, std::uint32_t random_seed);
  // Drops whole statements chosen with `random_seed` until Text() is at
  // most `max_bytes` long or no whole statement is left to drop, so that a
  // script kept under the fuzzer's length limit stays a script instead of
  // being cut off mid-statement.
  void ShrinkTo(std::size_t max_bytes, std::uint32_t random_seed);

  // Where statements may start (indexes into Tokens(); Tokens().size() is
  // the end of the script).
  std::vector<std::size_t> StatementStarts() const;
  // One past the end of the statement that starts at `from`: its ";" or the
  // "}" closing its block, with any "else" branch; `from` when no statement
  // starts there.
  std::size_t StatementEnd(std::size_t from) const;

 private:
  std::vector<std::string_view> tokens_;
};

}  // namespace zarvo::fuzz
