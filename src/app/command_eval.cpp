#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/source_file.h"
#include "kernel/kernel_boot.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/system_directory.h"
#include "platform/text_encoding.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "vm/evaluate.h"

namespace zarvo::app {
namespace {

// Exit status when nothing was evaluated (bad arguments, unreadable file,
// no kernel); 0, 1 and 2 are the evaluation's own results.
constexpr int kNotRun = 3;

struct EvalOptions {
  std::string system;
  std::string classes;
  bool log = false;
  bool help = false;
  std::optional<std::string> file;
  std::optional<std::string> text;
};

constexpr const char* kUsage = "usage: zarvo eval [--system DIR] [--classes DIR] [--log] FILE | -e TEXT\n";

void PrintHelp() {
  std::printf(
      "%s\n"
      "Boots the kernel and runs the script as the top-level statements of a class\n"
      "of its own (start it with \"extends Object;\").  Exit status: 0 done,\n"
      "1 compile error, 2 run-time error, 3 nothing run.\n\n"
      "  -e TEXT          the script itself instead of a FILE\n"
      "  --classes DIR    make every DIR/*.zarvo a class named after its file first\n"
      "  --system DIR     the system folder (holding Kernel/)\n"
      "  --log            write the system log to stderr\n",
      kUsage);
}

// Parses the arguments; prints the problem and answers nothing when they
// are not usable.
std::optional<EvalOptions> ParseOptions(const std::vector<std::string>& args) {
  EvalOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 < args.size()) return args[++i];
      std::fprintf(stderr, "zarvo eval: %s needs a value\n", name);
      return std::nullopt;
    };
    if (a == "--system" || a == "--classes" || a == "-e") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      (a == "--system" ? o.system : a == "--classes" ? o.classes : o.text.emplace()) = *v;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "zarvo eval: unknown option '%s' (try 'zarvo --help')\n", a.c_str());
      return std::nullopt;
    } else if (o.file) {
      std::fprintf(stderr, "zarvo eval: one FILE only ('%s' is a second)\n", a.c_str());
      return std::nullopt;
    } else {
      o.file = a;
    }
  }
  if (o.file.has_value() == o.text.has_value()) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  return o;
}

std::string SystemPathOf(const std::string& host) {
  std::error_code ec;
  return SystemPathFromHost(std::filesystem::absolute(host, ec).lexically_normal().string());
}

// Makes every DIR/*.zarvo a class of the list "usr", named after its file,
// and initialises them all.  False when one did not compile (the compiler
// has reported it).
bool LoadClasses(const std::string& host_dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(host_dir, ec)) {
    std::fprintf(stderr, "zarvo eval: --classes %s: no such folder\n", host_dir.c_str());
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(host_dir, ec)) {
    if (entry.path().extension() == ".zarvo" && entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  AttachResource("usr", std::make_unique<TResourceList>());
  for (const auto& f : files) {
    CreateResource(SystemPathOf(f.string()), "usr." + Utf8ToCp932(f.stem().string()), ResourceKind::kClass);
  }
  try {
    RootResource()->Lookup("usr")->InitializeAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zarvo eval: --classes %s: %s\n", host_dir.c_str(), Cp932ToUtf8(e.what()).c_str());
    return false;
  }
  return true;
}

}  // namespace

// zarvo eval: boots the kernel and evaluates a text as the system's
// evaluation service does; the exit status is its result.
int RunEval(const std::vector<std::string>& args) {
  std::optional<EvalOptions> o = ParseOptions(args);
  if (!o) return kNotRun;
  if (o->help) {
    PrintHelp();
    return 0;
  }

  std::string text;
  if (o->file) {
    auto bytes = ReadSourceFile(*o->file);
    if (!bytes) return kNotRun;
    text = std::move(*bytes);
  } else {
    text = Utf8ToCp932(*o->text);  // the command line speaks UTF-8
  }

  const std::string system_host = FindSystemDirectory(o->system, ZARVO_DEFAULT_SYSTEM_DIR);
  const std::string system_dir = SystemPathOf(system_host);
  if (!FileExists(ResolvePath(kKernelResourcePath, system_dir))) {
    std::fprintf(stderr, "zarvo eval: %s is no system folder: Kernel/resource.zarvores is missing\n",
                 system_host.c_str());
    return kNotRun;
  }

  MessageHandler old_log;
  if (o->log) {
    old_log = SetLogHandler([](std::string_view line) {
      std::fprintf(stderr, "%s\n", Cp932ToUtf8(line).c_str());
    });
  }
  int status = kNotRun;
  try {
    TKernel kernel(system_dir);
    if (o->classes.empty() || LoadClasses(o->classes)) {
      status = Evaluate(text, true);
    } else {
      status = 1;
    }
  } catch (const EBootError& e) {
    std::fprintf(stderr, "zarvo eval: the kernel did not boot: %s\n", Cp932ToUtf8(e.what()).c_str());
  }
  if (o->log) SetLogHandler(old_log);
  std::fflush(stdout);
  return status;
}

}  // namespace zarvo::app
