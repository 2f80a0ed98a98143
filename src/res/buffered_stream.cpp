/*
 * Buffered reading through a GuardedFileReader and buffered writing into an AtomicFileWriter.
 * Input refills its 4096-byte buffer only when every byte has been taken. Output collects small
 * writes and passes long ones straight on. Close flushes and commits once, while Abandon drops the
 * writer without committing.
 */
#include "res/buffered_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/messages.h"

namespace zarvo {

TBufferedInputStream::TBufferedInputStream(std::string_view system_path) : file_(system_path) {}

bool TBufferedInputStream::Fill() {
  // Refills only once every buffered byte is taken; false means the end of the file.
  if (pos_ < len_) return true;
  len_ = file_.Read(buffer_.data(), buffer_.size());
  pos_ = 0;
  return len_ > 0;
}

std::size_t TBufferedInputStream::Read(void* buffer, std::size_t n) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n && Fill()) {
    // Takes what the buffer holds or what is still wanted, whichever is less.
    const std::size_t take = std::min(n - done, len_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

std::optional<std::uint8_t> TBufferedInputStream::ReadByte() {
  if (!Fill()) return std::nullopt;
  return static_cast<std::uint8_t>(buffer_[pos_++]);
}

std::optional<std::string> TBufferedInputStream::ReadLine() {
  // This first Fill tells an end before any byte (nothing) from an empty line.
  if (!Fill()) return std::nullopt;
  std::string line;
  while (Fill()) {
    const char c = buffer_[pos_++];
    if (c == '\n') break;
    // Carriage returns are dropped wherever they stand, not only before a line feed.
    if (c != '\r') line += c;
  }
  return line;
}

TBufferedOutputStream::TBufferedOutputStream(std::string_view system_path)
    : path_(system_path), file_(std::make_unique<AtomicFileWriter>(system_path)) {}

TBufferedOutputStream::~TBufferedOutputStream() {
  // A destructor must not throw, so a failing Close is logged instead.
  try {
    Close();
  } catch (const std::exception& e) {
    WriteLog(e.what());
  }
}

void TBufferedOutputStream::Flush() {
  if (len_ == 0) return;
  const std::size_t n = len_;
  // len_ is cleared before the write, so a throw leaves the buffer empty.
  len_ = 0;
  file_->Write(buffer_.data(), n);
}

void TBufferedOutputStream::Write(const void* data, std::size_t n) {
  if (closed_) throw EFileError(FileErrorText(path_, EBADF));
  const auto* in = static_cast<const char*>(data);
  // Flushing first keeps the buffered bytes ahead of the long run in the file.
  if (n >= buffer_.size()) {
    // A long run goes out at once rather than a buffer at a time.
    Flush();
    file_->Write(in, n);
    return;
  }
  while (n > 0) {
    // A full buffer goes out before more is copied in; a short write may fill it and spill into
    // the next.
    if (len_ == buffer_.size()) Flush();
    const std::size_t take = std::min(n, buffer_.size() - len_);
    std::memcpy(buffer_.data() + len_, in, take);
    len_ += take;
    in += take;
    n -= take;
  }
}

void TBufferedOutputStream::Close() {
  if (closed_) return;
  // closed_ is set first, so a Close that throws is not tried again and later writes throw EBADF.
  closed_ = true;
  Flush();
  file_->Commit();
}

void TBufferedOutputStream::Abandon() {
  if (closed_) return;
  closed_ = true;
  // Frees the writer without Commit, so the new version never becomes the file.
  file_.reset();
}

void AppendInt32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Least significant byte first, as TBinaryOutputStream::WriteInt writes.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

}  // namespace zarvo
