/*
 * Writes an 8-bit mono WAV file through an AtomicFileWriter. The constructor writes a header with
 * a zero data length as a placeholder, Append and AppendSilence add samples and count them, and
 * Finish pads the data, writes the real header over the placeholder and commits. A file error
 * after opening is not thrown but kept in failure_. From then on Append does nothing and Finish
 * answers false without committing.
 */
#include "platform/wav_recorder.h"

#include <cstring>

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
  // RIFF sizes count the pad byte Finish adds after an odd data length: 3 samples give padded 4
  // and a RIFF size of 36 + 4 = 40, while the data chunk still says 3.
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

}  // namespace

// A failure of this first write is kept in failure_, not thrown; Failure and Finish report it.
WavRecorder::WavRecorder(std::string_view system_path) : file_(system_path) {
  std::uint8_t header[kHeaderBytes];
  MakeHeader(header, 0);
  try {
    file_.Write(header, kHeaderBytes);
  } catch (const EFileError& error) {
    failure_ = error.what();
  }
}

WavRecorder::~WavRecorder() { Finish(); }

void WavRecorder::Append(const std::uint8_t* samples, std::size_t count) {
  if (finished_ || !failure_.empty()) return;
  // Clamps to the room left; samples_ never exceeds kMaxSamples, so the subtraction cannot wrap
  // and 36 plus the padded count still fits in 32 bits.
  if (count > kMaxSamples - samples_) count = static_cast<std::size_t>(kMaxSamples - samples_);
  if (count == 0) return;
  try {
    file_.Write(samples, count);
    samples_ += count;
  } catch (const EFileError& error) {
    failure_ = error.what();  // the device's thread must not see an exception
  }
}

void WavRecorder::AppendSilence(std::size_t count) {
  std::uint8_t silence[1024];
  // 128 is the midpoint of unsigned 8-bit PCM, the level of silence.
  std::memset(silence, 128, sizeof silence);
  while (count > 0) {
    const std::size_t n = count < sizeof silence ? count : sizeof silence;
    Append(silence, n);
    count -= n;
  }
}

bool WavRecorder::Finish() {
  // finished_ is set before the work, so a failure inside is not retried and result_ keeps the
  // first answer.
  if (finished_) return result_;
  finished_ = true;
  if (failure_.empty()) {
    try {
      // The pad is the string literal's terminating zero byte.
      if ((samples_ & 1) != 0) file_.Write("", 1);  // RIFF pads chunks to even lengths
      std::uint8_t header[kHeaderBytes];
      MakeHeader(header, static_cast<std::uint32_t>(samples_));
      file_.WriteAt(0, header, kHeaderBytes);
      file_.Commit();
    } catch (const EFileError& error) {
      failure_ = error.what();
    }
  }
  return result_ = failure_.empty();
}

}  // namespace zarvo
