#include "platform/atomic_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>


namespace zarvo {
namespace {

constexpr std::string_view kTempMarker = ".zarvo-new-";

std::string HostFolderOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

std::string HostNameOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// The prefix of the temporary files of a file: hidden, named after it.
std::string TempPrefix(const std::string& host_path) {
  const std::string folder = HostFolderOf(host_path);
  return (folder == "/" ? folder : folder + "/") + "." + HostNameOf(host_path) + std::string(kTempMarker);
}

// Flushes a folder's entries, so that a rename in it survives a power cut.
void SyncFolder(const std::string& host_folder) {
  const int fd = ::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot sync a folder; the rename stands anyway
  ::close(fd);
}

// RemoveStaleReplacements for a path already found on the host.
void RemoveStaleReplacementsOf(const std::string& host) {
  const std::string prefix = "." + HostNameOf(host) + std::string(kTempMarker);
  const std::string folder = HostFolderOf(host);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Exactly the writer's pattern: the prefix and six random characters.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    // Only when no living writer holds it.
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string_view system_path)
    : path_(system_path), host_path_(HostPath(system_path)) {
  struct stat old;
  const bool exists = ::lstat(host_path_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    throw EFileError(NotAFileText(path_, S_ISDIR(old.st_mode)   ? NotAFile::kFolder
                                         : S_ISLNK(old.st_mode) ? NotAFile::kLink
                                                                : NotAFile::kOther));
  }
  RemoveStaleReplacementsOf(host_path_);
  std::string temp = TempPrefix(host_path_) + "XXXXXX";
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) throw EFileError(FileErrorText(path_, errno));
  temp_path_ = std::move(temp);
  // Held while the writer lives: the mark that tells a live temporary file
  // from one a dead process left (its lock went with it).
  ::flock(fd_, LOCK_EX);
  // The new version keeps the old one's permissions; a new file gets the
  // usual ones (mkostemp's are private).
  mode_t mode = 0666;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_path_.c_str());
}

void AtomicFileWriter::Write(const void* data, std::size_t n) { WriteAll(data, n, -1); }

void AtomicFileWriter::WriteAt(std::size_t offset, const void* data, std::size_t n) {
  WriteAll(data, n, static_cast<std::int64_t>(offset));
}

void AtomicFileWriter::WriteAll(const void* data, std::size_t n, std::int64_t at) {
  if (fd_ < 0) throw EFileError(FileErrorText(path_, EBADF));
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t done = at < 0 ? ::write(fd_, p, n) : ::pwrite(fd_, p, n, static_cast<off_t>(at));
    if (done < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Discard();
      throw EFileError(FileErrorText(path_, err));
    }
    p += done;
    n -= static_cast<std::size_t>(done);
    if (at >= 0) at += done;
  }
}

void AtomicFileWriter::Commit(Durability durability) {
  if (fd_ < 0) throw EFileError(FileErrorText(path_, EBADF));
  const bool durable = durability == Durability::kDurable;
  // Flushed before the rename: otherwise a power cut could leave the new
  // name pointing at blocks that never reached the disk.
  if (durable && ::fsync(fd_) != 0) {
    const int err = errno;
    Discard();
    throw EFileError(FileErrorText(path_, err));
  }
  if (::close(fd_) != 0) {
    const int err = errno;
    fd_ = -1;
    ::unlink(temp_path_.c_str());
    throw EFileError(FileErrorText(path_, err));
  }
  fd_ = -1;
  if (::rename(temp_path_.c_str(), host_path_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_path_.c_str());
    throw EFileError(FileErrorText(path_, err));
  }
  if (durable) SyncFolder(HostFolderOf(host_path_));
}

void ReplaceFileAtomically(std::string_view system_path, std::string_view bytes,
                           AtomicFileWriter::Durability durability) {
  AtomicFileWriter writer(system_path);
  writer.Write(bytes.data(), bytes.size());
  writer.Commit(durability);
}

void RemoveStaleReplacements(std::string_view system_path) { RemoveStaleReplacementsOf(HostPath(system_path)); }

}  // namespace zarvo
