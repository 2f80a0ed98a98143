/*
 * Loads classes from their source files: the installed hook reads the file, decodes it in the
 * encoding its place calls for, and hands the text to LoadClass. LoadClass uses a current
 * compiled-class cache when it can, and otherwise compiles and saves the result to the cache. A
 * failure to read or decode marks the class failed and is reported without compiling.
 */
#include "runtime/class_loader.h"

#include <exception>
#include <string>

#include "lang/compile_class.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "res/path_text.h"
#include "res/resource_globals.h"
#include "res/resource_naming.h"
#include "runtime/source_text.h"
#include "vm/code/class_cache.h"
#include "vm/object/rtti.h"

namespace zarvo {

bool LoadClass(TRTTI& cls, std::string_view source, bool report) {
  // The stored source stops at the first NUL byte.
  cls.sourceText.assign(source.substr(0, source.find('\0')));
  const bool cached = !cls.SourcePath().empty();
  if (cached) {
    CompileReporter().Progress("Compiling " + RelativePath(cls.SourcePath(), BaseDirectory()));
    // A loaded cache file answers false, as a successful compilation would.
    if (LoadCompiledFile(cls)) return false;
  }
  if (CompileClass(cls, source, report)) return true;
  if (cached && cls.compiled) SaveCompiledFile(cls);
  return false;
}

void InstallClassLoader() {
  SetClassCompiler([](TRTTI& cls) {
    std::string bytes;
    try {
      bytes = ReadWholeFile(cls.SourcePath(), kMaxTextFileBytes);
    } catch (const std::exception& e) {
      cls.compileFailed = true;
      CompileReporter().ReportError(e.what(), cls.SourcePath(), 0, true, SourcePlace(cls, -1));
      return;
    }
    // A project's own sources may be UTF-8 by default; the kernel's never.
    const std::string place = DottedPathOf(cls);
    // rfind at position 0 is a prefix test for the usr. and project. places.
    const bool project = place.rfind("usr.", 0) == 0 || place.rfind("project.", 0) == 0;
    DecodedSource source = DecodeSource(bytes, project ? ProjectSourceEncoding() : SourceEncoding::kCp932);
    if (!source.error.empty()) {
      cls.compileFailed = true;
      CompileReporter().ReportError(cls.ClassName() + ":" + source.error, cls.SourcePath(), 0, true,
                                    SourcePlace(cls, -1) + ":" + std::to_string(source.line) + ":" +
                                        std::to_string(source.column));
      return;
    }
    // The warning does not stop loading; the text is still compiled as CP932.
    if (source.looksUtf8) CompileReporter().Warning(Utf8SourceWarning(SourcePlace(cls, -1)));
    LoadClass(cls, source.text, true);
  });
}

}  // namespace zarvo
