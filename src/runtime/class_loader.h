#pragma once

#include <string_view>

namespace zarvo {

class TRTTI;

// Brings a class record up to date with its source.  A class with a source
// path is served from its compiled-class cache when that is current;
// otherwise the source is compiled (CompileClass) and, when that succeeds,
// the result is cached for the next run.  Answers as CompileClass does: true
// when the compilation failed.
bool LoadClass(TRTTI& cls, std::string_view source, bool report);

// Makes class initialisation load each class from its source file.
void InstallClassLoader();

}  // namespace zarvo
