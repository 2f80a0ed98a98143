#include "platform/guarded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zarvo {
namespace {

// The reason given for a name that is there but is no ordinary file.
int NotRegularErrno(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISLNK(mode)) return ELOOP;
  return EINVAL;
}

}  // namespace

FileKind KindOfFile(std::string_view system_path) {
  struct stat st;
  if (::lstat(HostPath(system_path).c_str(), &st) != 0) return FileKind::kMissing;
  return S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

GuardedFileReader::GuardedFileReader(std::string_view system_path) : path_(system_path) {
  const std::string host = HostPath(system_path);
  // O_NOFOLLOW refuses a final symbolic link; O_NONBLOCK keeps a FIFO from
  // hanging the open; the fstat then refuses whatever is not a regular file
  // before a single byte is read from it.
  fd_ = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw EFileError(FileErrorText(system_path, errno));
  struct stat st;
  int err = 0;
  if (::fstat(fd_, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = NotRegularErrno(st.st_mode);
  }
  if (err != 0) {
    ::close(fd_);
    fd_ = -1;
    throw EFileError(FileErrorText(system_path, err));
  }
  size_ = static_cast<std::size_t>(st.st_size);
}

GuardedFileReader::~GuardedFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t GuardedFileReader::Read(void* buffer, std::size_t n) {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    const ssize_t got = ::read(fd_, out + done, n - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EFileError(FileErrorText(path_, errno));
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string ReadGuardedFile(std::string_view system_path, std::size_t max_bytes) {
  GuardedFileReader file(system_path);
  if (file.size() > max_bytes) throw EFileTooLarge(system_path, max_bytes);
  // Read straight into the string; a file that grew meanwhile is read on.
  std::string data(file.size(), '\0');
  data.resize(file.Read(data.data(), data.size()));
  char buffer[65536];
  for (std::size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) {
    if (n > max_bytes - data.size()) throw EFileTooLarge(system_path, max_bytes);
    data.append(buffer, n);
  }
  return data;
}

void MakeFolder(std::string_view system_path) {
  const std::string host = HostPath(system_path);
  std::string partial;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t slash = host.find('/', start);
    if (slash == std::string::npos) slash = host.size();
    partial = host.substr(0, slash);
    start = slash + 1;
    if (partial.empty()) continue;  // the root of an absolute path
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
      throw EFileError(FileErrorText(system_path, errno));
    }
  }
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) throw EFileError(FileErrorText(system_path, errno));
  if (!S_ISDIR(st.st_mode)) throw EFileError(FileErrorText(system_path, ENOTDIR));
}

}  // namespace zarvo
