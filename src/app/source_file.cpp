#include "app/source_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace zarvo::app {
namespace {

// No source or resource document comes near this; a larger input is a
// mistake (a disk image, a log) that would only exhaust memory.
constexpr size_t kMaxInputBytes = 64u << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads to the end of `in`; nothing when reading fails or the input is too
// large (`reason` says which).
std::optional<std::string> ReadStream(std::FILE* in, std::string& reason) {
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (bytes.size() + n > kMaxInputBytes) {
      reason = "is larger than 64 MiB";
      return std::nullopt;
    }
    bytes.append(buffer, n);
  }
  if (std::ferror(in)) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

// Why PATH cannot be opened as a file, or nothing when it can.
std::optional<std::string> UnreadableReason(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such file";
  if (fs::is_directory(status)) return "is a folder, not a file";
  // A pipe (`<(...)`, a FIFO) is read like a file; devices are refused.
  if (!fs::is_regular_file(status) && !fs::is_fifo(status)) return "is a device, not a file";
  return std::nullopt;
}

}  // namespace

void Complain(const char* format, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

std::optional<std::string> ReadSourceFile(const std::string& path, const char* command) {
  std::string reason;
  std::optional<std::string> bytes;
  if (path == "-") {
    bytes = ReadStream(stdin, reason);
  } else if (auto why = UnreadableReason(path)) {
    reason = *why;
  } else if (std::unique_ptr<std::FILE, FileCloser> in{std::fopen(path.c_str(), "rb")}) {
    bytes = ReadStream(in.get(), reason);
  } else {
    reason = std::strerror(errno);
  }
  if (!bytes) Complain("zarvo %s: %s: %s", command, path == "-" ? "standard input" : path.c_str(), reason.c_str());
  return bytes;
}

std::optional<std::string> ReadSourceArgument(const std::vector<std::string>& args,
                                              const char* command) {
  if (args.size() != 1) {
    Complain("usage: zarvo %s FILE", command);
    return std::nullopt;
  }
  return ReadSourceFile(args[0], command);
}

}  // namespace zarvo::app
