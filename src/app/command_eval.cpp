/*
 * Runs the eval sub-command: parses its options, reads the script from a file, standard input or
 * -e, checks the system folder, then boots a kernel and evaluates the text or runs the interactive
 * prompt. Before the kernel is built, RunEval sets process-wide state (instruction limit, stop
 * callback, memory limit, source encoding, compile reporter and log handler), of which the compile
 * reporter and the log handler are put back afterwards. The exit status is a result constant such
 * as kNothingDone or the evaluation's own, and a pending SIGINT or SIGTERM takes its place.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/eval_prompt.h"
#include "app/source_file.h"
#include "app/system_folder.h"
#include "app/stderr_warnings.h"
#include "kernel/kernel_boot.h"
#include "lang/compile_class.h"
#include "platform/host_files.h"
#include "platform/interrupt_signals.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/terminal.h"
#include "platform/text_encoding.h"
#include "res/page_folder.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "runtime/evaluate.h"
#include "runtime/source_text.h"
#include "vm/machine.h"

namespace zarvo::app {
namespace {

// Unless help is set, ParseOptions returns these only with exactly one of file, text and prompt in
// use.
struct EvalOptions {
  std::string system;
  std::string classes;
  bool log = false;
  bool help = false;
  bool prompt = false;  // no FILE and no TEXT: the interactive prompt
  std::int64_t max_instructions = 0;  // 0: no limit
  std::size_t memory_limit = Arena::kDefaultLimit;
  std::optional<std::string> file;
  std::optional<std::string> text;
  std::optional<SourceEncoding> encoding;  // --source-encoding; else the default
};

// Printed by --help and whenever the arguments name no source or more than one.
constexpr const char* kUsage =
    "usage: zarvo eval [--system DIR] [--classes DIR] [--log] [--max-instructions N]\n"
    "                  [--memory-limit BYTES] [--source-encoding cp932|utf-8]\n"
    "                  [FILE | - | -e TEXT | --interactive]";

void PrintHelp() {
  std::printf(
      "%s\n\n"
      "Boots the kernel and runs the script as the top-level statements of a class\n"
      "of its own (start it with \"extends Object;\").  Exit status: 0 done,\n"
      "1 compile error, 2 run-time error or stopped by --max-instructions,\n"
      "3 nothing run, 130/143 interrupted by SIGINT/SIGTERM (what was printed\n"
      "before is kept).  FILE \"-\" is standard\n"
      "input.  Without FILE or TEXT on a terminal, an interactive prompt runs each\n"
      "statement as it is entered; globals ($name) persist between entries.\n\n"
      "  -e TEXT          the script itself instead of a FILE\n"
      "  --interactive    the prompt even when standard input is no terminal\n"
      "  --classes DIR    make every DIR/*.zarvo a class named after its file first\n"
      "                   (files whose names are no class names are skipped)\n"
      "  --max-instructions N\n"
      "                   stop the script after about N instructions (default: no limit)\n"
      "  --memory-limit BYTES\n"
      "                   the most memory the VM's objects may take, with K, M or G\n"
      "                   for KiB, MiB, GiB (default 2G; from 1M to 4G)\n"
      "  --source-encoding cp932|utf-8\n"
      "                   how FILE and the --classes sources are read (default cp932;\n"
      "                   a source starting with a UTF-8 byte-order mark is always UTF-8)\n"
      "  --system DIR     the system folder (holding Kernel/)\n"
      "  --log            write the system log to stderr\n",
      kUsage);
}

// "N", "NK", "NM" or "NG" in bytes, between 1 MiB and 4 GiB; nothing for
// anything else.
std::optional<std::size_t> ParseByteCount(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  // strtoull accepts a leading minus and wraps the value, so "-" is refused by hand; end ==
  // c_str() means no digits were read.
  if (text.empty() || text[0] == '-' || errno != 0 || end == text.c_str()) return std::nullopt;
  std::string unit(end);
  // One letter, in either case, names the unit; anything else gives -1 and the text is refused.
  int shift = unit.empty() ? 0 : unit == "K" || unit == "k" ? 10 : unit == "M" || unit == "m" ? 20 : unit == "G" || unit == "g" ? 30 : -1;
  // Compared before shifting so the shift cannot overflow: with M, n may be up to 4096, so 4096M,
  // that is 4 GiB, is the largest allowed.
  if (shift < 0 || n > (1ull << 32) >> shift) return std::nullopt;
  std::size_t bytes = static_cast<std::size_t>(n) << shift;
  // Example: "512K" is 2^19 bytes, below 1 MiB, and is refused; "1024K" passes.
  if (bytes < (std::size_t{1} << 20)) return std::nullopt;
  return bytes;
}

// Parses the arguments; prints the problem and answers nothing when they
// are not usable.
std::optional<EvalOptions> ParseOptions(const std::vector<std::string>& args) {
  EvalOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option or FILE.
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 < args.size()) return args[++i];
      Complain("zarvo eval: %s needs a value", name);
      return std::nullopt;
    };
    if (a == "--system" || a == "--classes" || a == "-e") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      (a == "--system" ? o.system : a == "--classes" ? o.classes : o.text.emplace()) = *v;
    } else if (a == "--max-instructions") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(v->c_str(), &end, 10);
      // *end != '\0' refuses trailing text such as "10k", and errno catches a count beyond long
      // long.
      if (v->empty() || *end != '\0' || errno != 0 || n <= 0) {
        Complain("zarvo eval: --max-instructions needs a count above 0, not '%s'", v->c_str());
        return std::nullopt;
      }
      o.max_instructions = n;
    } else if (a == "--memory-limit") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      auto bytes = ParseByteCount(*v);
      if (!bytes) {
        Complain("zarvo eval: --memory-limit needs a size from 1M to 4G, such as 512M or 2G, not '%s'", v->c_str());
        return std::nullopt;
      }
      o.memory_limit = *bytes;
    } else if (a == "--source-encoding") {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      o.encoding = SourceEncodingNamed(*v);
      if (!o.encoding) {
        Complain("zarvo eval: --source-encoding is cp932 or utf-8, not '%s'", v->c_str());
        return std::nullopt;
      }
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--interactive") {
      o.prompt = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      // Returns at once, so later arguments are not checked and the one-source rule does not
      // apply.
      return o;
    } else if (a.size() > 1 && a[0] == '-') {
      Complain("zarvo eval: unknown option '%s' (try 'zarvo eval --help')", a.c_str());
      return std::nullopt;
    } else if (o.file) {
      Complain("zarvo eval: one FILE only ('%s' is a second)", a.c_str());
      return std::nullopt;
    } else {
      o.file = a;
    }
  }
  // The prompt is the default only on a terminal; elsewhere it needs --interactive.
  if (!o.file && !o.text && StandardInputIsTerminal()) o.prompt = true;
  // The three count as 0 or 1 each: FILE with -e, or --interactive with FILE, adds up to 2 and is
  // refused, as is no source at all.
  if ((o.file.has_value() + o.text.has_value() + o.prompt) != 1) {
    Complain("%s", kUsage);
    return std::nullopt;
  }
  return o;
}

std::string SystemPathOf(const std::string& host) {
  std::error_code ec;
  // Makes the host path absolute against the current directory and drops "." and ".." parts
  // lexically before SystemPathFromHost converts it.
  return SystemPathFromHost(std::filesystem::absolute(host, ec).lexically_normal().string());
}

// True when a file's stem can be a class's name: letters, digits and "_"
// (and the bytes of double-byte characters), not starting with a digit.
// Anything else (a dot, a slash, a backslash) would make a resource path
// that reaches outside the list, and its cache file would be written
// wherever that path leads.
bool IsClassName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    // b | 0x20 folds upper case onto lower, so one range covers both, and only letters map into a
    // to z.
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
  });
}

// Makes every DIR/*.zarvo a class of the list "usr", named after its file,
// and initialises them all.  0 when they compiled, 1 when one did not (the
// compiler has reported it), kNothingDone when DIR is no folder.
int LoadClasses(const std::string& host_dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(host_dir, ec)) {
    Complain("zarvo eval: --classes %s: %s", host_dir.c_str(),
             std::filesystem::exists(host_dir, ec) ? "is not a folder" : "no such folder");
    return kNothingDone;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(host_dir, ec)) {
    if (entry.path().extension() == ".zarvo" && entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  // Sorted so the classes are created in the same order on every run, whatever order the folder
  // lists them in.
  std::sort(files.begin(), files.end());
  // The list is attached before any "usr." class is created, even when no file qualifies.
  AttachResource("usr", std::make_unique<TResourceList>());
  for (const auto& f : files) {
    // The stem is converted to CP932 first, so a double-byte name is checked as the bytes the
    // class name will have.
    if (!IsClassName(Utf8ToCp932(f.stem().string()))) {
      Complain("zarvo eval: --classes %s: %s skipped: its name is no class name", host_dir.c_str(),
               f.filename().string().c_str());
      continue;
    }
    CreateResource(SystemPathOf(f.string()), "usr." + Utf8ToCp932(f.stem().string()), ResourceKind::kClass);
  }
  try {
    // A failure arrives as an exception whose message is CP932 and is converted for the terminal.
    RootResource()->Lookup("usr")->InitializeAll();
  } catch (const std::exception& e) {
    Complain("zarvo eval: --classes %s: %s", host_dir.c_str(), Cp932ToUtf8(e.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// zarvo eval: boots the kernel and evaluates a text as the system's
// evaluation service does; the exit status is its result.
int RunEval(const std::vector<std::string>& args) {
  std::optional<EvalOptions> o = ParseOptions(args);
  if (!o) return kNothingDone;
  if (o->help) {
    PrintHelp();
    return 0;
  }

  std::string text;
  if (o->file) {
    auto bytes = ReadSourceFile(*o->file, "eval");
    if (!bytes) return kNothingDone;
    // Without --source-encoding the file is decoded as CP932.
    DecodedSource source = DecodeSource(*bytes, o->encoding.value_or(SourceEncoding::kCp932));
    if (!source.error.empty()) {
      Complain("message: %s\n  at %s:%d:%d", Cp932ToUtf8(WithMeaning(source.error)).c_str(), o->file->c_str(),
               source.line, source.column);
      // A source that cannot be decoded counts as a compile error for the exit status.
      return kEvaluateCompileFailed;
    }
    if (source.looksUtf8) Complain("zarvo eval: %s", Utf8SourceWarning(*o->file).c_str());
    text = std::move(source.text);
  } else if (o->text) {
    text = Utf8ToCp932(*o->text);  // the command line speaks UTF-8
  }

  const std::string system_host = SystemFolderFor(o->system);
  const std::string system_dir = SystemPathOf(system_host);
  // Checked before booting, so a wrong --system gives one clear message instead of a boot failure.
  if (!FileExists(ResolvePath(kKernelResourcePath, system_dir))) {
    Complain("zarvo eval: %s is no system folder: Kernel/resource.zarvores is missing", system_host.c_str());
    return kNothingDone;
  }

  // Stays empty unless --log is given, and is put back only in that case.
  MessageHandler old_log;
  if (o->log) {
    old_log = SetLogHandler([](std::string_view line) {
      Complain("%s", Cp932ToUtf8(line).c_str());
    });
  }
  // Stays kNothingDone when the kernel throws EBootError before anything runs.
  int status = kNothingDone;
  EvaluationLimits& limits = EvaluationLimit();
  limits.maxInstructions = o->max_instructions;
  // Set before CatchInterruptSignals, so the callback is already in place when a signal is first
  // caught.
  limits.stopRequested = [] { return PendingInterruptSignal() != 0; };
  CatchInterruptSignals();
  VmArena().SetLimit(o->memory_limit);
  SourceEncodingOption() = o->encoding;
  // Outlives its registration, which is undone before the function returns.
  StderrWarnings reporter(o->log);
  TCompileReporter* old_reporter = SetCompileReporter(&reporter);
  try {
    // The script's data files live in the current directory's "files"
    // folder, as a game's live in its page's.
    SetPageFolder(SystemPathOf(std::filesystem::current_path().string()));
    // The kernel is destroyed at the end of the try block, before the compile reporter and log
    // handler are restored.
    TKernel kernel(system_dir);
    // The classes are loaded only after the kernel has booted, and the script runs only when they
    // all compiled.
    status = o->classes.empty() ? 0 : LoadClasses(o->classes);
    if (status == 0 && o->prompt) {
      RunEvalPrompt();
    } else if (status == 0) {
      status = Evaluate(text, true, o->text ? "-e" : *o->file == "-" ? "<stdin>" : Utf8ToCp932(*o->file));
      // stopped with no pending signal means the instruction count ran out; an interrupt is shown
      // by the exit status instead.
      if (limits.stopped && !PendingInterruptSignal()) {
        Complain("zarvo eval: stopped after %lld instructions (--max-instructions)",
                 static_cast<long long>(o->max_instructions));
      }
    }
  } catch (const EBootError& e) {
    Complain("zarvo eval: the kernel did not boot: %s", Cp932ToUtf8(e.what()).c_str());
  }
  SetCompileReporter(old_reporter);
  if (o->log) SetLogHandler(old_log);
  // Flushed so what the script printed is written out even when the status is an interrupt's.
  std::fflush(stdout);
  // A pending SIGINT or SIGTERM overrides whatever the evaluation returned.
  if (int signal = PendingInterruptSignal()) return InterruptExitStatus(signal);
  return status;
}

}  // namespace zarvo::app
