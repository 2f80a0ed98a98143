// Host libraries opened on first use: the table of functions is bound whole
// or not at all, and a failure names the library and what is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared_library.h"

// Declared, never defined: no library has it.
extern "C" int zarvo_test_function_nobody_has(void);

namespace zarvo {
namespace {

#define TEST_LIBC_FUNCTIONS(X) X(strlen)
struct LibcFunctions {
  TEST_LIBC_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

#define TEST_INCOMPLETE_FUNCTIONS(X) X(strlen) X(zarvo_test_function_nobody_has)
struct IncompleteFunctions {
  TEST_INCOMPLETE_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

TEST(SharedLibrary, BindsTheWholeTableFromTheFirstNameThatOpens) {
  const auto libc = LoadLibraryTable<LibcFunctions>(
      {"libzarvo-missing.so.7", "libc.so.6"},
      [](SharedLibrary& library, LibcFunctions& table) { TEST_LIBC_FUNCTIONS(ZARVO_LIBRARY_BIND) });
  ASSERT_NE(libc.functions, nullptr) << libc.failure;
  EXPECT_EQ(libc.failure, "");
  EXPECT_EQ(libc.functions->strlen("four"), 4u);
}

TEST(SharedLibrary, FailureNamesTheLibraryOrTheMissingFunction) {
  const auto missing = LoadLibraryTable<LibcFunctions>(
      {"libzarvo-missing.so.7", "libzarvo-missing.so.6"},
      [](SharedLibrary& library, LibcFunctions& table) { TEST_LIBC_FUNCTIONS(ZARVO_LIBRARY_BIND) });
  EXPECT_EQ(missing.functions, nullptr);
  // The first name is the one a user would install.
  EXPECT_NE(missing.failure.find("the library libzarvo-missing.so.7 cannot be opened"), std::string::npos)
      << missing.failure;

  const auto incomplete = LoadLibraryTable<IncompleteFunctions>(
      {"libc.so.6"},
      [](SharedLibrary& library, IncompleteFunctions& table) { TEST_INCOMPLETE_FUNCTIONS(ZARVO_LIBRARY_BIND) });
  EXPECT_EQ(incomplete.functions, nullptr);
  EXPECT_EQ(incomplete.failure, "the library libc.so.6 has no function zarvo_test_function_nobody_has (too old a version?)");
}

}  // namespace
}  // namespace zarvo
