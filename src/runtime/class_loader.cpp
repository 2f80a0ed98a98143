#include "runtime/class_loader.h"

#include <exception>
#include <string>

#include "lang/compile_class.h"
#include "platform/host_files.h"
#include "res/path_text.h"
#include "res/resource_globals.h"
#include "vm/code/class_cache.h"
#include "vm/object/rtti.h"

namespace zarvo {

bool LoadClass(TRTTI& cls, std::string_view source, bool report) {
  cls.sourceText.assign(source.substr(0, source.find('\0')));
  const bool cached = !cls.SourcePath().empty();
  if (cached) {
    CompileReporter().Progress("Compiling " + RelativePath(cls.SourcePath(), BaseDirectory()));
    if (LoadCompiledFile(cls)) return false;
  }
  if (CompileClass(cls, source, report)) return true;
  if (cached && cls.compiled) SaveCompiledFile(cls);
  return false;
}

void InstallClassLoader() {
  SetClassCompiler([](TRTTI& cls) {
    std::string source;
    try {
      source = ReadWholeFile(cls.SourcePath());
    } catch (const std::exception& e) {
      cls.compileFailed = true;
      CompileReporter().ReportError(e.what(), cls.SourcePath(), 0, true, SourcePlace(cls, -1));
      return;
    }
    LoadClass(cls, source, true);
  });
}

}  // namespace zarvo
