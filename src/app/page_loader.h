#pragma once

#include <optional>
#include <string>

namespace zarvo {
class TRTTI;
}

namespace zarvo::app {

// The page file a command-line target names: a page file itself; for a
// folder, the page its default.zarvoprj names as "mainPage", else the
// folder's first *.cmml by name.  Prints one line and answers nothing when
// there is none.
std::optional<std::string> FindPageFile(const std::string& host_target);

// A minimal page loader, until projects are loaded in full: reads the page
// document (a resource list named "usr" holding "classes" and "global"),
// adds it to the booted kernel's tree, makes the page's folder the base and
// data folder, and initialises its classes and globals.  Answers the class
// whose top-level statements the root process runs: the page's first class,
// null when it has none.  Throws (CP932 what()) when the page cannot be
// read or does not compile.
TRTTI* LoadPage(const std::string& host_page);

}  // namespace zarvo::app
