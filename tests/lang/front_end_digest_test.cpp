// Every class source in the repository (the kernel, the default game, the
// examples, the test scripts and games, the benchmark workloads and the fuzz
// corpus) run through the front end and the compiler: its tokens, its syntax
// tree or syntax error, and its code blocks byte for byte with their link
// records, or its compile error with its place.  What comes out is kept as
// one digest a source in data/front_end_digests.txt, written by the front
// end as it stood before its rework for speed, so any change to what the
// front end makes of a real source shows here, named by the source's path.
// A source that is new, or whose text changed since the file was written,
// is passed over with a note: the file speaks only for the texts it saw.
//
// After a deliberate change of the output, rewrite the file:
//   ZARVO_WRITE_FRONT_END_DIGESTS=1 build/tests/test_lang --gtest_filter='FrontEndDigest.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "lang/syntax_tree_dump.h"
#include "lang/yup.h"
#include "platform/host_files.h"
#include "platform/large_stack.h"
#include "platform/messages.h"
#include "vm/object/name_table.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ZARVO_SOURCE_DIR;
const fs::path kDigests = kRoot / "tests/lang/data/front_end_digests.txt";

// The folders whose class sources are compared, and whether every file in
// them is a class source or only the ".zarvo" ones.
struct SourceFolder {
  const char* path;
  bool every_file;
};
constexpr SourceFolder kFolders[] = {
    {"system", false}, {"examples", false}, {"tests", false},
    {"bench/workloads", false}, {"fuzz/corpus/class_source", true}, {"fuzz/corpus/script", true},
};

std::vector<std::string> ClassSources() {
  std::vector<std::string> found;
  for (const SourceFolder& folder : kFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder.path)) {
      if (!entry.is_regular_file()) continue;
      if (!folder.every_file && entry.path().extension() != ".zarvo") continue;
      found.push_back(fs::relative(entry.path(), kRoot).generic_string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// FNV-1a over everything the front end and the compiler made of a source.
class Digest {
 public:
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) hash_ = (hash_ ^ c) * 0x100000001b3ULL;
    Add(bytes.size());
  }
  void Add(std::uint64_t n) {
    for (int i = 0; i < 8; ++i) hash_ = (hash_ ^ ((n >> (8 * i)) & 0xFF)) * 0x100000001b3ULL;
  }
  void Add(const TCompiledInfo* code) {
    if (code == nullptr) return Add("<no code>");
    Add(std::string_view(reinterpret_cast<const char*>(code->code.data()), code->code.size()));
    for (const TCInfoElem& link : code->info) {
      Add(static_cast<std::uint64_t>(link.kind));
      Add(static_cast<std::uint64_t>(link.address));
      Add(link.text);
    }
  }
  std::string Text() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
    return text;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// The kernel's classes in the tree, so that the sources' superclasses and
// the classes they name resolve as in the player.
class FrontEndDigest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    // The kernel's document names resource kinds that this test does not
    // register (patterns, sounds): their messages say nothing here.
    previous_handler_ = SetMessageHandler([](std::string_view) {});
    SetBaseDirectory(SystemPathFromHost((kRoot / "system").string()));
    LoadRoot(ReadWholeFile(SystemPathFromHost((kRoot / "system/Kernel/resource.zarvores").string())));
  }

  std::string DigestOf(const std::string& source) {
    Digest digest;
    TYup& yup = LanguageEngine();
    auto tokens = yup.Tokenize(source);
    for (const TLexElem& t : tokens->Items()) {
      digest.Add(t.rule->name);
      digest.Add(static_cast<std::uint64_t>(t.start - source.data()));
      digest.Add(static_cast<std::uint64_t>(t.end - t.start));
    }
    tokens->RemoveRule(yup.FindLexRule("COMM"));
    RunOnLargeStack(ParseStackBytes(tokens->Count()), [&] {
      auto tree = yup.Parse(*tokens);
      digest.Add(tree ? DumpSyntaxTree(*tree) : "<syntax error>");
    });
    digest.Add(static_cast<std::uint64_t>(tokens->ErrorOffset()));
    digest.Add(static_cast<std::uint64_t>(tokens->FurthestOffset(source.size())));

    reports.clear();
    places.clear();
    TRTTI cls("Subject");
    bool failed = CompileClass(cls, source, true);
    ++(failed ? failures : compilations);
    digest.Add(failed ? "failed" : "compiled");
    for (std::size_t i = 0; i < reports.size(); ++i) {
      digest.Add(reports[i].message);
      digest.Add(static_cast<std::uint64_t>(reports[i].offset));
      digest.Add(places[i]);
    }
    if (failed) return digest.Text();
    digest.Add(cls.code.get());
    for (TFunction* fn : cls.methods) {
      if (fn == nullptr || fn->ownerClass != &cls) continue;
      digest.Add(Names().NameOf(fn->nameId));
      digest.Add(static_cast<std::uint64_t>(fn->Kind()));
      if (auto* normal = dynamic_cast<TNormalFunction*>(fn)) {
        for (const auto& name : normal->paramNames) digest.Add(name);
        digest.Add("|");
        for (const auto& name : normal->localNames) digest.Add(name);
        digest.Add(normal->code.get());
      }
    }
    return digest.Text();
  }

  void TearDown() override {
    SetMessageHandler(previous_handler_);
    CompilerTest::TearDown();
  }

  int compilations = 0;
  int failures = 0;

 private:
  MessageHandler previous_handler_;
};

TEST_F(FrontEndDigest, EveryClassSourceCompilesAsStored) {
  struct Made {
    std::string text;    // digest of the source text
    std::string output;  // digest of what was made of it
  };
  std::map<std::string, Made> made;
  for (const std::string& path : ClassSources()) {
    std::string source = ReadWholeFile(SystemPathFromHost((kRoot / path).string()));
    Digest text;
    text.Add(source);
    made[path] = Made{text.Text(), DigestOf(source)};
  }
  ASSERT_GT(made.size(), 100u);
  std::printf("%zu sources: %d compiled, %d did not\n", made.size(), compilations, failures);
  if (std::getenv("ZARVO_WRITE_FRONT_END_DIGESTS") != nullptr) {
    std::ofstream out(kDigests, std::ios::binary);
    for (const auto& [path, m] : made) out << m.output << ' ' << m.text << ' ' << path << '\n';
    return;
  }
  std::map<std::string, Made> stored;
  std::ifstream in(kDigests, std::ios::binary);
  ASSERT_TRUE(in) << kDigests;
  std::string output, text, path;
  while (in >> output >> text >> path) stored[path] = Made{text, output};
  std::size_t compared = 0;
  for (const auto& [p, m] : made) {
    auto it = stored.find(p);
    if (it == stored.end() || it->second.text != m.text) {
      std::printf("%s: %s since the digests were written, not compared\n", p.c_str(),
                  it == stored.end() ? "new" : "changed");
      continue;
    }
    ++compared;
    EXPECT_EQ(m.output, it->second.output) << p << ": the front end makes something else of it than it did";
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace zarvo
