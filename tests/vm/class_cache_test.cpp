/*
 * Tests writing a compiled class to a cache file and reading it back. The fixture builds a root
 * with classes Base and Ball and fills their records by hand as the compiler would, so Ball has an
 * inherited member, an override of Base's update, a constructor, a native method and class code
 * reading the global $score. Saved serializes Ball; each test then calls Reset and LoadCompiled on
 * those bytes, often after patching a field and resealing with SealCacheFile, and checks that the
 * loaded tables match Describe's text or that a file is refused for its format, source age, path
 * or text, compiler identity, superclass or damaged bytes.
 */
#include "vm/code/class_cache.h"

#include "vm/code/compiler_identity.h"

#include "bytecode/opcode.h"
#include "lang/prog_writer.h"
#include "res/resource_fixture.h"
#include "vm/object/machine_resources.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

// Two classes from source files, Ball extends Base, "compiled" by hand the
// way the compiler fills a class record.
class ClassCacheTest : public ResourceTest {
 protected:
  // Base is compiled before Ball, whose compilation copies Base's methods and members.
  void SetUp() override {
    ResourceTest::SetUp();
    RegisterMachineResources();
    SetSystemDirectory(dir);
    WriteFile("Base.zarvo", "base source");
    WriteFile("Ball.zarvo", "ball source");
    LoadRoot(
        "<resourcelist name=\"root\"><resourcelist name=\"classes\">"
        "<class name=\"Base\" src=\"Base.zarvo\"/><class name=\"Ball\" src=\"Ball.zarvo\"/>"
        "</resourcelist><resourcelist name=\"usrglobal\"></resourcelist></resourcelist>");
    base = dynamic_cast<TRTTI*>(root->Lookup("classes.Base"));
    ball = dynamic_cast<TRTTI*>(root->Lookup("classes.Ball"));
    CompileBase();
    CompileBall();
  }
  void TearDown() override {
    // Undoes the registration and system directory so later tests do not inherit them.
    UnregisterResourceKind("class");
    SetSystemDirectory("");
    ResourceTest::TearDown();
  }

  static std::unique_ptr<TCompiledInfo> Halted(TProgWriter& w) {
    w.WriteHalt();
    return w.Finish();
  }

  void CompileBase() {
    base->memberNames.Add("x");
    auto* update = static_cast<TNormalFunction*>(NewFunction(FunctionKind::kNormal, base, Names().NameId("update")));
    TProgWriter w;
    w.WritePushInt(1);
    update->code = Halted(w);
    DefineMethod(base, update);
    base->compiled = true;
  }

  void CompileBall() {
    // superClass is set before InheritMethods and InheritMembers, which copy from it; speed then
    // follows x, which is why WriteSMemberValPtr uses index 1.
    ball->superClass = base;
    InheritMethods(ball);
    InheritMembers(ball);
    ball->memberNames.Add("speed");
    auto* update = static_cast<TNormalFunction*>(NewFunction(FunctionKind::kNormal, ball, Names().NameId("update")));
    update->paramNames = {"dt"};
    update->localNames = {"t", "u"};
    // DefineMethod puts this update where Base's update stands; the constructor and the native are
    // appended, giving three methods.
    DefineMethod(ball, update);
    AddMethod(ball, NewFunction(FunctionKind::kConstructor, ball, Names().NameId("Ball")));
    AddMethod(ball, NewFunction(FunctionKind::kNative, ball, Names().NameId("update")));
    TProgWriter w;
    w.WritePushThis();
    w.WriteSMemberValPtr(1, "speed");
    w.WriteDeref();
    w.WriteSCall(IndexOfMethod(ball, "update"), 0, "update");
    update->code = Halted(w);
    TProgWriter c;
    // The class code reads the global $score through a slot reference made from its arena offset.
    c.WritePush(Value::SlotRef(VmArena().OffsetOf(root->Lookup("$score")->ValuePtr())), "$score");
    c.WriteDeref();
    ball->code = Halted(c);
    ball->compiled = true;
  }

  std::string Saved() {
    ByteWriter out;
    SaveCompiled(*ball, out);
    return out.bytes();
  }

  // The class's tables as text, for comparing a loaded class with the
  // compiled one.
  std::string Describe(const TRTTI& cls) {
    // Builds one line from the superclass name or '-', the member names, each method's kind, name
    // and owner with normal methods' parameters, locals and code words, and finally the class
    // code.
    std::string d = cls.superClass ? cls.superClass->Name() : "-";
    for (std::int32_t i = 0; i < cls.memberNames.Count(); ++i) d += " " + cls.memberNames.NameAt(i);
    for (const TFunction* fn : cls.methods) {
      d += " | " + std::string(FunctionKindText(fn->Kind())) + ":" + fn->GetName() + "@" + fn->ownerClass->Name();
      if (IsNormalFunction(fn)) {
        auto* n = static_cast<const TNormalFunction*>(fn);
        for (const auto& p : n->paramNames) d += " p=" + p;
        for (const auto& l : n->localNames) d += " l=" + l;
        d += " code=" + Words(CodeOrHalt(n->code));
      }
    }
    return d + " | code=" + Words(CodeOrHalt(cls.code));
  }
  // Each 4-byte word as a decimal number followed by a comma.
  static std::string Words(const TCompiledInfo& block) {
    std::string w;
    for (std::int32_t pos = 0; pos < block.CodeLength(); pos += 4) w += std::to_string(block.WordAt(pos)) + ",";
    return w;
  }

  // Overwrites four bytes at a byte offset in host byte order; the tests patch the format word at
  // 0 and the source age at 4.
  static void Patch(std::string& bytes, std::size_t at, std::int32_t word) { std::memcpy(&bytes[at], &word, 4); }

  TRTTI* base = nullptr;
  TRTTI* ball = nullptr;
};

TEST_F(ClassCacheTest, ALoadedClassHasTheTablesAndCodeOfTheCompiledOne) {
  std::string compiled = Describe(*ball);
  std::string bytes = Saved();
  ball->Reset();
  ASSERT_TRUE(LoadCompiled(*ball, bytes));
  EXPECT_TRUE(ball->compiled);
  EXPECT_EQ(Describe(*ball), compiled);
  // The override kept Base's position: a static call compiled against Base
  // reaches Ball's update.
  EXPECT_EQ(MethodAt(ball, IndexOfMethod(base, "update"))->ownerClass, ball);
  EXPECT_EQ(ball->methods.size(), 3u);
}

// Accepted formats run from 10700 to 50000 inclusive; a source age off by one refuses even an
// accepted format.
TEST_F(ClassCacheTest, FormatNumbersAndSourceAge) {
  struct Case {
    std::int32_t format;
    bool same_age;
    bool loads;
  } cases[] = {
      {10699, true, false}, {10700, true, true}, {50000, true, true}, {50001, true, false}, {10900, false, false},
  };
  std::string bytes = Saved();
  std::int32_t age;
  std::memcpy(&age, &bytes[4], 4);
  for (const Case& c : cases) {
    std::string b = bytes;
    Patch(b, 0, c.format);
    if (!c.same_age) Patch(b, 4, age + 1);
    // Resealing keeps the checksum valid, so only the patched field decides.
    SealCacheFile(b);
    ball->Reset();
    EXPECT_EQ(LoadCompiled(*ball, b), c.loads) << c.format;
  }
}

TEST_F(ClassCacheTest, SuperclassMustExistAndBeCompiled) {
  std::string bytes = Saved();
  ball->Reset();
  // A superclass that is not compiled makes the load return false without throwing.
  base->compiled = false;
  EXPECT_FALSE(LoadCompiled(*ball, bytes));

  // The superclass named in the file is gone.
  ball->Reset();
  std::string renamed = bytes;
  // Both names are 12 bytes long, so everything after them keeps its place.
  renamed.replace(renamed.find("classes.Base"), 12, "classes.Gone");
  SealCacheFile(renamed);
  try {
    LoadCompiled(*ball, renamed);
    FAIL() << "loaded without its superclass";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), Utf8ToCp932("親クラスclasses.Goneはありません。"));
  }
}

TEST_F(ClassCacheTest, UnknownMethodKindIsADamagedFile) {
  std::string bytes = Saved();
  // Method kinds are stored by name; one the loader does not know throws the damaged-file error.
  bytes.replace(bytes.find("TConstructor"), 12, "TConstrictor");
  SealCacheFile(bytes);
  ball->Reset();
  try {
    LoadCompiled(*ball, bytes);
    FAIL() << "loaded an unknown kind";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), Utf8ToCp932("クラスファイルBallは壊れています。"));
  }
}

// Every truncation and every single damaged byte is refused by the
// checksum; the same damage behind a checksum that holds is refused or loads
// a valid class; none may crash or allocate by a corrupt count (the
// sanitizer build watches).
TEST_F(ClassCacheTest, DamagedFilesAreRefusedNeverTrusted) {
  std::string bytes = Saved();
  // Unsealed damage must be caught by the checksum; once resealed, the load may fail or succeed,
  // but must come back.
  auto attempt = [&](std::string data) {
    ball->Reset();
    // Writing a byte's own value leaves the data intact, so no throw is expected then.
    if (data != bytes) {
      EXPECT_ANY_THROW(LoadCompiled(*ball, data));
    }
    SealCacheFile(data);
    ball->Reset();
    try {
      LoadCompiled(*ball, data);
    } catch (const std::exception&) {
    }
  };
  // Every proper prefix of the file throws.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ball->Reset();
    EXPECT_ANY_THROW(LoadCompiled(*ball, bytes.substr(0, n))) << n;
  }
  for (std::size_t i = 8; i < bytes.size(); ++i) {
    // From byte 8 on, each byte is set in turn to 0x00, 0x7F and 0xFF.
    for (unsigned char v : {0x00, 0x7F, 0xFF}) {
      std::string b = bytes;
      b[i] = static_cast<char>(v);
      attempt(b);
    }
  }
  std::string huge = bytes;
  // 8 + 4 + 12 + 1 = 25: past the 8 header bytes, a 4-byte word, the 12-byte superclass name and
  // one more byte.
  std::size_t members_at = 8 + 4 + std::string("classes.Base").size() + 1;
  Patch(huge, members_at, 0x7FFFFFFF);
  attempt(huge);
  EXPECT_FALSE(ball->compiled);
}

TEST_F(ClassCacheTest, TheCacheFileLiesInTempAndADamagedOneIsLogged) {
  // The path is dir\Temp\class, then the source path's letters, digits and underscores, then '_'
  // and CacheHash as 16 hex digits.
  EXPECT_EQ(CachePath(*ball), dir + "\\Temp\\class" + [&] {
    std::string kept;
    for (char c : ball->SourcePath()) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') kept += c;
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "_%016llx", static_cast<unsigned long long>(CacheHash(ball->SourcePath())));
    return kept + hash;
  }());
  std::string compiled = Describe(*ball);
  SaveCompiledFile(*ball);
  ball->Reset();
  // Collects logged messages, so the single log line for the cut file can be checked.
  MessageCapture capture;
  ASSERT_TRUE(LoadCompiledFile(*ball));
  EXPECT_EQ(Describe(*ball), compiled);

  std::string bytes = ReadWholeFile(CachePath(*ball));
  // Cutting three bytes makes the file invalid: loading fails, one message is logged, and Ball is
  // left with no methods or members.
  WriteWholeFile(CachePath(*ball), bytes.substr(0, bytes.size() - 3));
  ball->Reset();
  EXPECT_FALSE(LoadCompiledFile(*ball));
  EXPECT_EQ(capture.log, std::vector<std::string>{"not a valid Class File"});
  EXPECT_TRUE(ball->methods.empty());
  EXPECT_EQ(ball->memberNames.Count(), 0);
}

// The trailer ties a file to one source: another path or another text of
// the source makes it stale, however alike the rest is.
TEST_F(ClassCacheTest, AFileServesOnlyTheSourcePathAndTextItWasMadeFrom) {
  ball->sourceText = "x = 1;";
  const std::string bytes = Saved();
  ball->Reset();
  ASSERT_TRUE(LoadCompiled(*ball, bytes));

  ball->Reset();
  ball->sourceText = "x = 2;";  // same size, written within the same second
  EXPECT_FALSE(LoadCompiled(*ball, bytes));

  ball->Reset();
  ball->sourceText = "x = 1;";
  // Same text, but one character more in the path.
  ball->SetSourcePath(ball->SourcePath() + "x");
  EXPECT_FALSE(LoadCompiled(*ball, bytes));
}

// The compiler's identity is built in, and a file stamped by another
// compiler is stale, whatever else it says.
TEST_F(ClassCacheTest, AFileFromAnotherCompilerIsStale) {
  EXPECT_FALSE(CompilerIdentity().empty());
  std::string bytes = Saved();
  bytes[bytes.size() - 9] ^= 1;  // the identity's last byte, before the checksum
  // Size - 9 being the identity's last byte, the checksum fills the final 8 bytes; resealing
  // leaves only the identity different.
  SealCacheFile(bytes);
  ball->Reset();
  EXPECT_FALSE(LoadCompiled(*ball, bytes));
}

}  // namespace
}  // namespace zarvo
