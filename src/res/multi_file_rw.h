#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "res/buffered_stream.h"

namespace zarvo {

// Rewrites a file from its own content: the existing bytes are read whole,
// the new version is written beside them through copies (up to a marker that
// remembers how far the old content has been used) and new bytes, and Finish
// makes the new version the file in one step.  A crash before that leaves
// the old file as it was; one during it, the old file or the new one.
class TMultiFileRW {
 public:
  // Starts the new version of the file (see AtomicFileWriter) from its
  // old content, read by the caller.  Throws EFileError.
  TMultiFileRW(std::string_view system_path, std::string old_content);
  // Without Finish the new version is dropped and the file stays as it was.
  ~TMultiFileRW();
  TMultiFileRW(const TMultiFileRW&) = delete;
  TMultiFileRW& operator=(const TMultiFileRW&) = delete;

  const std::string& old_content() const { return old_; }
  std::size_t marker() const { return marker_; }

  // Copies the old bytes from the marker up to `offset`; the marker moves there.
  void CopyTo(std::size_t offset);
  // Moves the marker to `offset` without copying (bytes being replaced).
  void SkipTo(std::size_t offset);
  void Write(std::string_view bytes) { out_.Write(bytes); }
  // Copies the rest of the old bytes and makes the new version the file.
  void Finish();

 private:
  std::string old_;
  std::size_t marker_ = 0;
  TBufferedOutputStream out_;
};

}  // namespace zarvo
