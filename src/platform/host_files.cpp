#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/atomic_file_writer.h"
#include "platform/cp932_text.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

bool SameAsciiCaseless(std::string_view a, std::string_view b) {
  // UTF-8 bytes of non-ASCII characters are never ASCII, so byte folding is safe here.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

// The entry of `host_dir` spelled like `name` but for ASCII case: the
// least such name in byte order when several are, so that the choice does
// not depend on the order the folder lists them in.  Looked up whenever a
// path is not spelled as on disk, a missing file's too, so it allocates
// nothing per entry and sorts nothing: a folder a script filled with
// thousands of files made each such lookup list, copy and sort them all.
std::optional<std::string> CaselessEntry(const std::string& host_dir, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_dir.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> least;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view found = entry->d_name;
    if (found == "." || found == ".." || !SameAsciiCaseless(found, name)) continue;
    if (!least || found < *least) least = std::string(found);
  }
  return least;
}

std::vector<std::string> HostEntries(const std::string& host_dir) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_dir.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The components of a system path in UTF-8.  The path is split where the
// system itself sees separators: a backslash that is the second byte of a
// double-byte character separates nothing, and one that follows a byte that
// cannot start a valid character must not become a separator after
// conversion either, so any separator a component still holds is replaced.
std::vector<std::string> HostComponents(std::string_view cp932) {
  std::vector<std::string> parts;
  auto add = [&parts](std::string_view part) {
    std::string utf8 = Cp932ToUtf8(part);
    for (char& c : utf8) {
      if (c == '/' || c == '\\') c = '_';
    }
    parts.push_back(std::move(utf8));
  };
  size_t start = 0;
  for (size_t i = 0; i < cp932.size(); i += Cp932CharLength(cp932, i)) {
    if (cp932[i] == '\\' || cp932[i] == '/') {
      add(cp932.substr(start, i - start));
      start = i + 1;
    }
  }
  add(cp932.substr(start));
  return parts;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string FileErrorText(std::string_view system_path, int err) {
  // The path as the host writes it ("/home/…/x.bmp"), the one a user can
  // look for.
  return Utf8ToCp932(HostPath(system_path)) + ": " + Utf8ToCp932(std::strerror(err));
}

std::string NotAFileText(std::string_view system_path, NotAFile what) {
  const char* why = what == NotAFile::kFolder ? "is a folder, not a file"
                    : what == NotAFile::kLink ? "is a symbolic link, which the player does not write through"
                                              : "is a pipe or a device, not a file";
  return Utf8ToCp932(HostPath(system_path)) + ": " + why;
}

EFileTooLarge::EFileTooLarge(std::string_view system_path, std::size_t max_bytes)
    : EFileError(Utf8ToCp932(HostPath(system_path)) + ": larger than the player reads for such a file (" +
                 (max_bytes >= (std::size_t{1} << 20) ? std::to_string(max_bytes >> 20) + " MiB)"
                                                     : std::to_string(max_bytes) + " bytes)")) {}

std::string HostPath(std::string_view system_path) {
  bool absolute = !system_path.empty() && (system_path[0] == '\\' || system_path[0] == '/');
  // Most paths are spelled as the files are: one look at the whole path
  // then does, where the search below looks at every folder on the way.
  // Most are ASCII too, which both encodings spell alike and where every
  // backslash separates: such a path is spelled for the host in one pass,
  // without splitting it into converted components first.
  const bool ascii = std::all_of(system_path.begin(), system_path.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::vector<std::string> parts;
  std::string spelled = absolute ? "/" : "";
  auto append = [&spelled](std::string_view part) {
    if (part.empty()) return;
    if (!spelled.empty() && spelled.back() != '/') spelled += '/';
    spelled += part;
  };
  if (ascii) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= system_path.size(); ++i) {
      if (i == system_path.size() || system_path[i] == '\\' || system_path[i] == '/') {
        append(system_path.substr(start, i - start));
        start = i + 1;
      }
    }
  } else {
    parts = HostComponents(system_path);
    for (const std::string& part : parts) append(part);
  }
  if (!spelled.empty() && Exists(spelled)) return spelled;
  if (ascii) parts = HostComponents(system_path);
  std::string result = absolute ? "/" : "";
  bool searching = true;
  for (std::string& part : parts) {
    if (part.empty()) continue;
    std::string dir = result.empty() ? "." : result;
    std::string prefix = result.empty() || result.back() == '/' ? result : result + "/";
    if (searching && part != "." && part != ".." && !Exists(prefix + part)) {
      std::optional<std::string> found = CaselessEntry(dir, part);
      searching = found.has_value();
      if (found) part = std::move(*found);
    }
    result = prefix + part;
  }
  return result;
}

std::string SystemPathFromHost(std::string_view host_path) {
  std::string text = Utf8ToCp932(host_path);
  // Safe on CP932 text only because '/' (0x2F) is never the second byte of a character.
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

bool FileExists(std::string_view system_path) {
  struct stat st;
  return ::stat(HostPath(system_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view system_path) {
  struct stat st;
  return ::stat(HostPath(system_path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadWholeFile(std::string_view system_path, std::size_t max_bytes) {
  // Opened without blocking and refused unless it is a regular file: a game
  // that names a pipe or a device must not hang or feed the player forever.
  int fd = ::open(HostPath(system_path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EFileError(FileErrorText(system_path, errno));
  std::unique_ptr<int, void (*)(int*)> guard(&fd, [](int* f) { ::close(*f); });
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EFileError(FileErrorText(system_path, errno));
  if (!S_ISREG(st.st_mode)) {
    throw EFileError(NotAFileText(system_path, S_ISDIR(st.st_mode) ? NotAFile::kFolder : NotAFile::kOther));
  }
  // A huge (or sparse) file is refused by its size, not read into memory
  // first; one that grows while it is read stops at the limit too.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw EFileTooLarge(system_path, max_bytes);
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EFileError(FileErrorText(system_path, errno));
    }
    if (static_cast<size_t>(n) > max_bytes - data.size()) throw EFileTooLarge(system_path, max_bytes);
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

// Through the atomic writer: a crash leaves the old file or the new one,
// and a link, FIFO or device in the file's place is refused, never written
// through (a hostile folder could point one anywhere, or hang the player).
void WriteWholeFile(std::string_view system_path, std::string_view bytes) { ReplaceFileAtomically(system_path, bytes); }

void WriteRegenerableFile(std::string_view system_path, std::string_view bytes) {
  ReplaceFileAtomically(system_path, bytes, AtomicFileWriter::Durability::kReadersOnly);
}

std::optional<int64_t> FileModificationTime(std::string_view system_path) {
  struct stat st;
  if (::stat(HostPath(system_path).c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtime);
}

std::vector<std::string> ListDirectory(std::string_view system_path) {
  std::vector<std::string> names;
  for (const auto& name : HostEntries(HostPath(system_path))) names.push_back(Utf8ToCp932(name));
  return names;
}

}  // namespace zarvo
