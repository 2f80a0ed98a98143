#include "platform/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace zarvo {
namespace {

// Bounds for one search.  The match limit caps the engine's backtracking
// steps, the depth limit its nesting; both fail the search with the engine's
// message rather than let a script's pattern freeze the player.  They lie far
// above what the patterns of games and the system need on texts of any sane
// length.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
// The compiled code's stack: a pattern that recurses once per character
// needs some hundred bytes per character.  Reserved up to the maximum, used
// as needed.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace

struct CompiledRegex::Engine {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;
  ~Engine() {
    pcre2_jit_stack_free(jitStack);
    pcre2_match_context_free(context);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
};

CompiledRegex::CompiledRegex(std::unique_ptr<Engine> engine, std::size_t groupCount)
    : engine_(std::move(engine)), groupCount_(groupCount) {}

CompiledRegex::~CompiledRegex() = default;

std::unique_ptr<CompiledRegex> CompiledRegex::Compile(std::string_view pattern, const RegexOptions& options,
                                                      std::string* error) {
  std::uint32_t flags = 0;
  if (options.caseless) flags |= PCRE2_CASELESS;
  if (options.multiline) flags |= PCRE2_MULTILINE;
  if (options.dotAll) flags |= PCRE2_DOTALL;
  if (options.extended) flags |= PCRE2_EXTENDED;
  int code = 0;
  PCRE2_SIZE offset = 0;
  auto engine = std::make_unique<Engine>();
  engine->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &code, &offset,
                               nullptr);
  if (!engine->code) {
    *error = ErrorText(code) + " at offset " + std::to_string(offset);
    return nullptr;
  }
  // Machine code where PCRE2 has it; the interpreter otherwise.  Both keep
  // the match limit; the compiled code has its own stack instead of the
  // depth limit, and running out of it fails the search.
  bool jit = pcre2_jit_compile(engine->code, PCRE2_JIT_COMPLETE) == 0;
  std::uint32_t captures = 0;
  pcre2_pattern_info(engine->code, PCRE2_INFO_CAPTURECOUNT, &captures);
  engine->data = pcre2_match_data_create_from_pattern(engine->code, nullptr);
  engine->context = pcre2_match_context_create(nullptr);
  if (!engine->data || !engine->context) {
    *error = ErrorText(PCRE2_ERROR_NOMEMORY);
    return nullptr;
  }
  if (jit) {
    engine->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (engine->jitStack) pcre2_jit_stack_assign(engine->context, nullptr, engine->jitStack);
  }
  pcre2_set_match_limit(engine->context, kMatchLimit);
  pcre2_set_depth_limit(engine->context, kDepthLimit);
  return std::unique_ptr<CompiledRegex>(new CompiledRegex(std::move(engine), captures + 1));
}

CompiledRegex::Outcome CompiledRegex::Match(std::string_view subject, std::size_t start, bool notEmptyAtStart,
                                            std::vector<RegexSpan>* groups, std::string* error) const {
  int rc = pcre2_match(engine_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                       notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0, engine_->data, engine_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return Outcome::kNoMatch;
  if (rc < 0) {
    *error = ErrorText(rc);
    return Outcome::kError;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(engine_->data);
  groups->assign(groupCount_, RegexSpan{});
  for (std::size_t i = 0; i < groupCount_; ++i) {
    if (ovector[2 * i] != PCRE2_UNSET) (*groups)[i] = RegexSpan{ovector[2 * i], ovector[2 * i + 1]};
  }
  return Outcome::kMatched;
}

}  // namespace zarvo
