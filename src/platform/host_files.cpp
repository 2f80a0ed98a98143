#include "platform/host_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

std::string FileErrorText(std::string_view system_path, int err) {
  return std::string(system_path) + ": " + Utf8ToCp932(std::strerror(err));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string HostPath(std::string_view system_path) {
  std::string utf8 = Cp932ToUtf8(system_path);
  // After conversion a backslash byte is always a real backslash.
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  bool absolute = !utf8.empty() && utf8[0] == '/';

  std::string result = absolute ? "/" : "";
  bool searching = true;
  size_t start = absolute ? 1 : 0;
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    if (slash == std::string::npos) slash = utf8.size();
    std::string part = utf8.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    std::string dir = result.empty() ? "." : result;
    std::string prefix = result.empty() || result.back() == '/' ? result : result + "/";
    if (searching && part != "." && part != ".." && !Exists(prefix + part)) {
      searching = false;
      for (const auto& name : HostEntries(dir)) {
        if (SameAsciiCaseless(name, part)) {
          part = name;
          searching = true;
          break;
        }
      }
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

std::string ReadWholeFile(std::string_view system_path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(HostPath(system_path).c_str(), "rb"));
  if (!f) throw EFileError(FileErrorText(system_path, errno));
  std::string data;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) data.append(buffer, n);
  if (std::ferror(f.get())) throw EFileError(FileErrorText(system_path, errno ? errno : EIO));
  return data;
}

void WriteWholeFile(std::string_view system_path, std::string_view bytes) {
  std::FILE* raw = std::fopen(HostPath(system_path).c_str(), "wb");
  if (!raw) throw EFileError(FileErrorText(system_path, errno));
  std::unique_ptr<std::FILE, FileCloser> f(raw);
  if (std::fwrite(bytes.data(), 1, bytes.size(), raw) != bytes.size()) {
    throw EFileError(FileErrorText(system_path, errno ? errno : EIO));
  }
  if (std::fclose(f.release()) != 0) throw EFileError(FileErrorText(system_path, errno ? errno : EIO));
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
