// Scripts as a game maker might write them, mutated and spliced at the
// level of tokens and statements (so that most mutants still compile),
// through the whole pipeline: the kernel booted once, each input compiled
// as an evaluated script and run under an instruction budget and a memory
// limit.  Must never crash, hang or leak; a bad script only fails to
// compile or stops with a run-time error.
//
// fuzz/run seeds it with the script tests and the kernel's classes.  Every 1024 inputs the harness says on stderr how many inputs
// compiled and how many ran to their end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <memory>
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_boot.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "res/page_folder.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "vm/exec/collector.h"
#include "vm/object/arena.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using namespace zarvo;

// --- tokens and statements ---------------------------------------------------

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}

// Splits a script into tokens: names (with "$" and CP932 bytes), numbers,
// string literals, comments dropped, operators of one or two characters.
std::vector<std::string> Tokens(std::string_view s) {
  static constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--",
                                                "+=", "-=", "*=", "/=", "<<", ">>"};
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c <= ' ') {
      ++i;
    } else if (s.substr(i, 2) == "//") {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.substr(i, 2) == "/*") {
      std::size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '"' && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, s.size());
      out.emplace_back(s.substr(i, j - i));
      i = j;
    } else if (IsNameByte(c)) {
      std::size_t j = i;
      while (j < s.size() && (IsNameByte(static_cast<unsigned char>(s[j])) || (s[j] == '.' && j > i && std::isdigit(static_cast<unsigned char>(s[i]))))) ++j;
      out.emplace_back(s.substr(i, j - i));
      i = j;
    } else {
      std::size_t n = 1;
      for (std::string_view p : kPairs) {
        if (s.substr(i, 2) == p) n = 2;
      }
      out.emplace_back(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& t : tokens) {
    if (!out.empty()) out += (t == ";" || t == "}" || t == "{") ? "\n" : " ";
    out += t;
  }
  return out;
}

// Token positions where a statement may start: after ";", "{" or "}",
// either inside a body or past the class's last declaration (a statement
// before a declaration does not compile).
std::vector<std::size_t> StatementStarts(const std::vector<std::string>& t) {
  std::size_t body = 0;  // where the top-level statements begin
  int depth = 0;
  bool in_declaration = false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (depth == 0 && (t[k] == "function" || t[k] == "constructor" || t[k] == "destructor" || t[k] == "native" ||
                       t[k] == "extends")) {
      in_declaration = true;
    }
    if (t[k] == "{") ++depth;
    if (t[k] == "}" && depth > 0) --depth;
    if (in_declaration && depth == 0 && (t[k] == "}" || t[k] == ";")) {
      in_declaration = false;
      body = k + 1;
    }
  }
  std::vector<std::size_t> starts{body};
  depth = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == "{") ++depth;
    if (t[k] == "}" && depth > 0) --depth;
    if ((t[k] == ";" || t[k] == "{" || t[k] == "}") && (depth > 0 || k + 1 > body)) starts.push_back(k + 1);
  }
  return starts;
}

// The end of the statement starting at `from`: after its ";" at depth 0, or
// after the "}" that closes a block it opened.
std::size_t StatementEnd(const std::vector<std::string>& t, std::size_t from) {
  int depth = 0;
  for (std::size_t k = from; k < t.size(); ++k) {
    if (t[k] == "{" || t[k] == "(") ++depth;
    if (t[k] == "}" || t[k] == ")") {
      if (--depth < 0) return k;
      if (depth == 0 && t[k] == "}") return k + 1;
    }
    if (t[k] == ";" && depth == 0) return k + 1;
  }
  return t.size();
}

// Tokens the language knows, and a few values at the edges.
constexpr std::string_view kWords[] = {
    "if", "else", "while", "for", "in", "break", "return", "new", "null", "this", "super", "var", "is",
    "function", "fork", "=", "==", "!=", "<", ">", "<=", ">=", "+", "-", "*", "/", "%", "&", "|", "^", "!", "&&",
    "||", "++", "--", "+=", "-=", "(", ")", "{", "}", "[", "]", ",", ";", ".", "0", "1", "-1", "2147483647",
    "65536", "0.5", "1e30", "\"\"", "\"abc\"", "\"\\x82\\xa0\"", "Array", "String", "HashTable",
    "Object", "Process", "i", "a", "s", "$g", "print", "size", "length", "substring", "split", "add", "get",
    "put", "dispose", "gc_mark", "setGlobal", "getGlobal", "valueOf", "TObject", "_x", "_setBody", "exec",
    "charAt", "keys", "insert", "delete", "pack"};

// Whole statements worth dropping anywhere.
constexpr std::string_view kStatements[] = {
    "a = new Array();", "a.add(i);", "a.insert(0, a);", "a.set(-1, 1);", "a.delete(0);", "a.pack();",
    "for (v in a) { print(v); }", "for (i = 0; i < 20; i++) { s = s + i; }", "while (i < 3) { i++; }",
    "h = new HashTable();", "h.put(\"k\", h);", "k = h.keys();", "s = \"abc\" + 1.5;", "s = s.substring(1, -1);",
    "p = s.split(\",\");", "o = new Object();", "o.x = o;", "$g = o;", "setGlobal(\"$n\" + i, i);",
    "x = getGlobal(\"$n1\");", "print(s.length());", "n = valueOf(\"12x\");", "t = TObject(i);",
    "q = new Process(this, \"f\");", "q.exec();", "return;", "break;", "a._setBody(i);", "print(\"\" + a._x);",
    "c = s.charAt(100000);", "w = s.wsubstring(0, 3);", "d = 1 / 0;", "m = -2147483647 - 1; m = m / -1;"};

struct Rng {
  std::minstd_rand engine;
  explicit Rng(unsigned seed) : engine(seed) {}
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : engine() % n; }
};

enum class Kind { kName, kNumber, kString, kOperator, kOther };

Kind KindOf(const std::string& t) {
  static constexpr std::string_view kOperators[] = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=",
                                                    "==", "!=", "&&", "||", "&", "|", "^"};
  if (t.empty()) return Kind::kOther;
  if (t[0] == '"') return Kind::kString;
  if (std::isdigit(static_cast<unsigned char>(t[0]))) return Kind::kNumber;
  if (IsNameByte(static_cast<unsigned char>(t[0]))) return Kind::kName;
  for (std::string_view o : kOperators) {
    if (t == o) return Kind::kOperator;
  }
  return Kind::kOther;
}

// A token of the same kind as `t`: from the script itself, or from the
// words the language knows.  Swapping like for like keeps most mutants
// compiling.
std::string LikeToken(const std::vector<std::string>& t, const std::string& of, Rng& rng) {
  const Kind kind = KindOf(of);
  for (int tries = 0; tries < 8; ++tries) {
    std::string candidate = rng.Below(2) ? t[rng.Below(t.size())] : std::string(kWords[rng.Below(std::size(kWords))]);
    if (KindOf(candidate) == kind) return candidate;
  }
  return of;
}

// One mutation: like-for-like token swaps, or whole statements dropped,
// repeated, moved, wrapped in a loop or a condition, or taken from a list.
void MutateTokens(std::vector<std::string>& t, Rng& rng) {
  if (t.empty()) t.emplace_back(";");
  const std::size_t k = rng.Below(t.size());
  std::vector<std::size_t> starts = StatementStarts(t);
  const std::size_t from = std::min(starts[rng.Below(starts.size())], t.size());
  const std::size_t to = StatementEnd(t, from);
  auto at = [&](std::size_t i) { return t.begin() + static_cast<std::ptrdiff_t>(i); };
  switch (rng.Below(8)) {
    case 0:
    case 1:
      t[k] = LikeToken(t, t[k], rng);
      break;
    case 2:  // drop a statement
      t.erase(at(from), at(to));
      break;
    case 3: {  // repeat a statement
      std::vector<std::string> copy(at(from), at(to));
      t.insert(at(to), copy.begin(), copy.end());
      break;
    }
    case 4:
    case 5: {  // a known statement
      std::vector<std::string> s = Tokens(kStatements[rng.Below(std::size(kStatements))]);
      t.insert(at(from), s.begin(), s.end());
      break;
    }
    case 6: {  // a statement under a loop or a condition
      std::vector<std::string> head = Tokens(rng.Below(2) ? "for (j = 0; j < 50; j++) {" : "if (i == 0) {");
      t.insert(at(to), "}");
      t.insert(at(from), head.begin(), head.end());
      break;
    }
    default: {  // move a statement
      std::vector<std::string> moved(at(from), at(to));
      t.erase(at(from), at(to));
      std::vector<std::size_t> again = StatementStarts(t);
      const std::size_t where = std::min(again[rng.Below(again.size())], t.size());
      t.insert(at(where), moved.begin(), moved.end());
      break;
    }
  }
}

size_t Store(const std::string& text, uint8_t* data, size_t max_size) {
  const size_t n = std::min(text.size(), max_size);
  std::memcpy(data, text.data(), n);
  return n;
}

// --- the machine ---------------------------------------------------------------

struct Stats {
  std::uint64_t inputs = 0, compiled = 0, finished = 0;
};

class Machine {
 public:
  Machine() {
    SetMessageHandler([](std::string_view) {});
    SetLogHandler([](std::string_view) {});
    SetPrintHandler([](std::string_view) {});
    // Data files that scripts write go to a folder of the run's own.
    char folder[] = "/tmp/zarvo-fuzz-script-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    folder_ = folder;
    Boot();
  }

  // A fresh machine: what inputs left behind (classes kept by objects that
  // escaped, interned names, handles) goes with the old one.
  void Boot() {
    kernel_.reset();
    SetPageFolder(folder_);
    kernel_ = std::make_unique<TKernel>(ZARVO_FUZZ_SYSTEM_DIR);
    EvaluationLimit().maxInstructions = 20000;
    VmArena().SetLimit(std::uint64_t{64} << 20);
  }

  // Whether the text compiled.
  bool Run(std::string_view text) {
    std::string source(text);
    // A mutant that lost its first line is still a script.
    if (source.find("extends") == std::string::npos) source.insert(0, "extends Object;\n");
    const int result = Evaluate(source, false, "fuzz");
    ++stats_.inputs;
    stats_.compiled += result != kEvaluateCompileFailed;
    stats_.finished += result == kEvaluateDone;
    // What one input left behind must not weigh on the next: its globals
    // let go, and now and then whatever cycles remain collected.
    if (TResource* globals = RootResource()->Lookup("usrglobal")) globals->ReleaseValues();
    if (stats_.inputs % 64 == 0) Collect(RootResource(), nullptr);
    if (stats_.inputs % kInputsPerBoot == 0) Boot();
    if (stats_.inputs % 1024 == 0) {
      std::fprintf(stderr, "fuzz_script: %llu inputs, %llu%% compiled, %llu%% ran to their end\n",
                   static_cast<unsigned long long>(stats_.inputs),
                   static_cast<unsigned long long>(stats_.compiled * 100 / stats_.inputs),
                   static_cast<unsigned long long>(stats_.finished * 100 / stats_.inputs));
    }
    return result != kEvaluateCompileFailed;
  }

 private:
  static constexpr std::uint64_t kInputsPerBoot = 1000;
  std::string folder_;
  std::unique_ptr<TKernel> kernel_;
  Stats stats_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the machine's own process-wide parts go first at exit.
  static Machine& machine = *new Machine;
  // A script that does not compile stays out of the corpus, so that the
  // corpus stays scripts whose mutants mostly compile (fuzz_class_source
  // covers the compiler's errors).
  return machine.Run(std::string_view(reinterpret_cast<const char*>(data), size)) ? 0 : -1;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  Rng rng(seed);
  // Now and then a byte-level change, for what tokens cannot reach.
  if (rng.Below(20) == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<std::string> tokens = Tokens(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t n = 1 + rng.Below(2); n > 0; --n) MutateTokens(tokens, rng);
  return Store(Join(tokens), data, max_size);
}

// Splices two scripts at statement boundaries: a whole statement of the
// second (with its block, if it opens one) into the first.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t max_out_size, unsigned int seed) {
  Rng rng(seed);
  std::vector<std::string> a = Tokens(std::string_view(reinterpret_cast<const char*>(data1), size1));
  std::vector<std::string> b = Tokens(std::string_view(reinterpret_cast<const char*>(data2), size2));
  std::vector<std::size_t> sa = StatementStarts(a), sb = StatementStarts(b);
  const std::size_t into = std::min(sa[rng.Below(sa.size())], a.size());
  const std::size_t from = std::min(sb[rng.Below(sb.size())], b.size());
  const std::size_t to = StatementEnd(b, from);
  a.insert(a.begin() + static_cast<std::ptrdiff_t>(into), b.begin() + static_cast<std::ptrdiff_t>(from),
           b.begin() + static_cast<std::ptrdiff_t>(to));
  return Store(Join(a), out, max_out_size);
}
