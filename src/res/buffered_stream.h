#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atomic_file_writer.h"
#include "platform/guarded_file.h"

namespace zarvo {

// The buffered streams every data file of a game goes through: 4096 bytes
// are read or written at a time.

class TBufferedInputStream {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  // Opens the file for reading.  Throws EFileError.
  explicit TBufferedInputStream(std::string_view system_path);

  // Up to n bytes; fewer only at the end of the file.
  std::size_t Read(void* buffer, std::size_t n);
  // The next byte (0 ... 255), or nothing at the end.
  std::optional<std::uint8_t> ReadByte();
  // The bytes up to the next line feed, carriage returns dropped; nothing
  // when the end comes before any byte.  A last line without a line feed
  // is still a line.
  std::optional<std::string> ReadLine();
  const std::string& path() const { return file_.path(); }

 private:
  bool Fill();

  GuardedFileReader file_;
  std::array<char, kBufferSize> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Writes a new version of a file; Close makes it the file at once (see
// AtomicFileWriter), so a reader never meets it half written.
class TBufferedOutputStream {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  // Throws EFileError.
  explicit TBufferedOutputStream(std::string_view system_path);
  // A stream freed without Close is closed, so what was written is kept;
  // a failure then is logged.
  ~TBufferedOutputStream();
  TBufferedOutputStream(const TBufferedOutputStream&) = delete;
  TBufferedOutputStream& operator=(const TBufferedOutputStream&) = delete;

  void Write(const void* data, std::size_t n);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void WriteByte(std::uint8_t b) { Write(&b, 1); }
  // Writes the buffer out and makes the new version the file.  Throws
  // EFileError; the old file then stays.  Closing twice does nothing.
  void Close();
  // Drops the new version: the file stays as it was.  Does nothing after
  // Close.
  void Abandon();
  bool closed() const { return closed_; }

 private:
  void Flush();

  std::string path_;
  std::unique_ptr<AtomicFileWriter> file_;
  std::array<char, kBufferSize> buffer_;
  std::size_t len_ = 0;
  bool closed_ = false;
};

// Writes a 32-bit integer, least significant byte first.
void AppendInt32(std::string& out, std::int32_t v);

}  // namespace zarvo
