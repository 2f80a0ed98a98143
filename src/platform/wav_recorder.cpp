#include "platform/wav_recorder.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/host_files.h"

namespace zarvo {

namespace {

constexpr std::size_t kHeaderBytes = 44;

void PutLe32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutLe16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

// The canonical 44-byte header of PCM, 1 channel, 44100 Hz, 8 bits.
void MakeHeader(std::uint8_t* h, std::uint32_t data_bytes) {
  const std::uint32_t padded = data_bytes + (data_bytes & 1);
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + padded);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);      // PCM
  PutLe16(h + 22, 1);      // channels
  PutLe32(h + 24, 44100);  // samples per second
  PutLe32(h + 28, 44100);  // bytes per second
  PutLe16(h + 32, 1);      // block align
  PutLe16(h + 34, 8);      // bits per sample
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, data_bytes);
}

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

WavRecorder::WavRecorder(std::string host_path) : path_(std::move(host_path)), temp_path_(path_ + ".tmp") {
  file_ = std::fopen(temp_path_.c_str(), "wb");
  if (file_ == nullptr) throw EFileError(Reason(temp_path_, errno));
  std::uint8_t header[kHeaderBytes];
  MakeHeader(header, 0);
  if (std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes && failure_.empty()) {
    failure_ = Reason(temp_path_, errno);
  }
}

WavRecorder::~WavRecorder() { Finish(); }

void WavRecorder::Append(const std::uint8_t* samples, std::size_t count) {
  if (file_ == nullptr || !failure_.empty()) return;
  if (count > kMaxSamples - samples_) count = static_cast<std::size_t>(kMaxSamples - samples_);
  if (count == 0) return;
  if (std::fwrite(samples, 1, count, file_) != count) {
    failure_ = Reason(temp_path_, errno);
    return;
  }
  samples_ += count;
}

void WavRecorder::AppendSilence(std::size_t count) {
  static constexpr std::uint8_t kSilence[512] = {
#define Z16 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128
#define Z128 Z16, Z16, Z16, Z16, Z16, Z16, Z16, Z16
      Z128, Z128, Z128, Z128
#undef Z128
#undef Z16
  };
  while (count > 0) {
    const std::size_t n = count < sizeof kSilence ? count : sizeof kSilence;
    Append(kSilence, n);
    count -= n;
  }
}

bool WavRecorder::Finish() {
  if (finished_) return result_;
  finished_ = true;
  if (file_ == nullptr) return result_ = false;
  if (failure_.empty() && (samples_ & 1) != 0 && std::fputc(0, file_) == EOF) failure_ = Reason(temp_path_, errno);
  if (failure_.empty()) {
    std::uint8_t header[kHeaderBytes];
    MakeHeader(header, static_cast<std::uint32_t>(samples_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes ||
        std::fflush(file_) != 0) {
      failure_ = Reason(temp_path_, errno);
    }
  }
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = Reason(temp_path_, errno);
  file_ = nullptr;
  if (failure_.empty() && std::rename(temp_path_.c_str(), path_.c_str()) != 0) failure_ = Reason(path_, errno);
  if (!failure_.empty()) std::remove(temp_path_.c_str());
  return result_ = failure_.empty();
}

}  // namespace zarvo
