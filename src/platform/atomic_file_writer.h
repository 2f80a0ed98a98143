#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace zarvo {

// Writes a new version of a file so that a crash, a killed process or a full
// disk at any moment leaves either the old version or the new one, never a
// mixture: the bytes go to a temporary file in the same folder, which Commit
// flushes to the disk and renames over the file.  Until then the old file is
// untouched; a writer dropped without Commit removes its temporary file.
//
// The temporary file is hidden and named after the file (".NAME.zarvo-new-"
// and six random characters), so nothing ever reads it as the file itself.
// A writer holds a lock on it while it lives; each new writer of the file
// first removes the temporary files that no writer holds any more (those a
// crash left behind).
class AtomicFileWriter {
 public:
  // Throws EFileError when the folder is missing or unwritable, or when the
  // file exists but is not a regular file (a link, a FIFO, a device).
  explicit AtomicFileWriter(std::string_view system_path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Throws EFileError (a full disk, for instance); the old file stays.
  void Write(const void* data, std::size_t n);
  // Overwrites n bytes at `offset` of what was written so far, for a header
  // whose sizes are known only at the end.  Throws EFileError.
  void WriteAt(std::size_t offset, const void* data, std::size_t n);
  // Makes the new version the file.  Throws EFileError; the old file then
  // stays as it was.  kDurable waits until the disk holds the new version
  // before and after the rename, so it survives a power cut; kReadersOnly
  // still never shows a reader a half-written file, but skips that wait:
  // for files the player can make again and checks when it reads them.
  enum class Durability { kDurable, kReadersOnly };
  void Commit(Durability durability = Durability::kDurable);
  bool committed() const { return fd_ < 0; }

 private:
  // Writes all of `data` at the file position (`at` < 0) or at offset `at`.
  void WriteAll(const void* data, std::size_t n, std::int64_t at);
  void Discard();

  std::string path_;       // the file, as the system names it
  std::string host_path_;  // the file on the host
  std::string temp_path_;  // the temporary file on the host
  int fd_ = -1;
};

// Writes the whole file through an AtomicFileWriter.
void ReplaceFileAtomically(std::string_view system_path, std::string_view bytes,
                           AtomicFileWriter::Durability durability = AtomicFileWriter::Durability::kDurable);

// Deletes the temporary files that writers of this file left when their
// process died before Commit; those of living writers stay.
void RemoveStaleReplacements(std::string_view system_path);

}  // namespace zarvo
