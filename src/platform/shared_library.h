#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace zarvo {

// A library of the host opened on first use instead of linked.  A linked
// library is mapped and relocated, with everything it needs in turn, at
// every start of the player, `zarvo eval` included; the window, the fonts
// and the MIDI synthesizer pull in dozens of others (display servers, sound
// servers, FreeType, GLib) that most starts never use.
//
// Each user lists the functions it calls once, as an X-macro of names, and
// makes its table of pointers and their binding from that one list:
//
//   #define MY_FUNCTIONS(X) X(lib_open) X(lib_close)
//   struct MyFunctions { MY_FUNCTIONS(ZARVO_LIBRARY_POINTER) };
//   const LoadedLibrary<MyFunctions>& My() {
//     static const auto loaded = LoadLibraryTable<MyFunctions>({"libmy.so.1"},
//         [](SharedLibrary& library, MyFunctions& table) { MY_FUNCTIONS(ZARVO_LIBRARY_BIND) });
//     return loaded;
//   }
//
// Opened libraries stay for the life of the process, as linked ones would.
class SharedLibrary {
 public:
  // Opens the first of the library's run-time names (versioned, best
  // first) that loads.
  explicit SharedLibrary(std::initializer_list<const char*> names);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Stores the function `name` of the library in `pointer` (null when the
  // library or the function is missing; the library then fails).
  template <class Pointer>
  void Bind(Pointer& pointer, const char* name) {
    pointer = reinterpret_cast<Pointer>(Find(name));
  }

  // Why the library cannot be used, naming it; empty when it opened and had
  // every function bound so far.
  const std::string& Failure() const { return failure_; }

 private:
  void* Find(const char* name);

  void* handle_ = nullptr;
  std::string name_;  // the first of its names, for messages
  std::string failure_;
};

// A library's table of functions, or (functions null) why it cannot be used.
template <class Table>
struct LoadedLibrary {
  std::unique_ptr<const Table> functions;
  std::string failure;
};

// Opens the library and binds its table with `bind(library, table)`: the
// whole table, or nothing and the reason.
template <class Table, class Bind>
LoadedLibrary<Table> LoadLibraryTable(std::initializer_list<const char*> names, Bind bind) {
  SharedLibrary library(names);
  auto table = std::make_unique<Table>();
  if (library.Failure().empty()) bind(library, *table);
  if (!library.Failure().empty()) return {nullptr, library.Failure()};
  return {std::move(table), std::string()};
}

// LoadLibraryTable on first use, for the program's whole life: the result is
// never freed, so that objects destroyed at exit after the static that
// names it (a synthesizer or a font kept in another static) still reach the
// library when they let their resources go.  One per call site.
template <class Table, class Bind>
const LoadedLibrary<Table>& LoadLibraryOnce(std::initializer_list<const char*> names, Bind bind) {
  static const LoadedLibrary<Table>& loaded = *new LoadedLibrary<Table>(LoadLibraryTable<Table>(names, bind));
  return loaded;
}

}  // namespace zarvo

// A member of a table: a pointer of the declared function's own type.
#define ZARVO_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// Binds one member, inside the `bind` of LoadLibraryTable (its parameters named
// `library` and `table`).
#define ZARVO_LIBRARY_BIND(name) library.Bind(table.name, #name);
