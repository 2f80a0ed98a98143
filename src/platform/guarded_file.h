#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace zarvo {

// The files a game keeps its data in (text files, accessible files, memory
// cards) are opened only when they are ordinary files.  A name that is a
// symbolic link (which could lead anywhere on the machine), a FIFO (which
// would hang the player), a device or a folder is refused with EFileError,
// and so is anything whose type changes between the check and the open.

// What lies at a path, without following a final symbolic link.
enum class FileKind { kMissing, kRegular, kOther };
FileKind KindOfFile(std::string_view system_path);

// A regular file open for reading.
class GuardedFileReader {
 public:
  // Throws EFileError when the file is missing or not a regular file.
  explicit GuardedFileReader(std::string_view system_path);
  ~GuardedFileReader();
  GuardedFileReader(const GuardedFileReader&) = delete;
  GuardedFileReader& operator=(const GuardedFileReader&) = delete;

  // Up to n bytes; fewer only at the end of the file.  Throws EFileError.
  std::size_t Read(void* buffer, std::size_t n);
  // The file's size when it was opened.
  std::size_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

// The whole of a regular file.  Throws EFileError, EFileTooLarge when the
// file holds more than max_bytes (nothing is read then).
std::string ReadGuardedFile(std::string_view system_path, std::size_t max_bytes);

// Creates the folder (and the folders above it) when missing.  Throws
// EFileError when that fails or when the path is something else.
void MakeFolder(std::string_view system_path);

}  // namespace zarvo
