#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/atomic_file_writer.h"

namespace zarvo {

// Records what an audio device played as an 8-bit mono 44100 Hz WAV file.
// The samples go to a temporary file beside the target, which becomes the
// target only when the recording is finished, so a run that dies never
// leaves a half-written WAV under the wanted name.
//
// Append may run on the device's own thread; nothing else touches the
// recorder while the device that feeds it is open.
class WavRecorder {
 public:
  // Throws EFileError when the folder is missing or unwritable.
  explicit WavRecorder(std::string_view system_path);
  // Finishes the recording if that has not been done.
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  void Append(const std::uint8_t* samples, std::size_t count);
  void AppendSilence(std::size_t count);

  // Completes the header and puts the file in place.  Returns false when
  // anything failed on the way (Failure() says what; no file is left then).
  // Later calls return the first answer.
  bool Finish();

  std::uint64_t Samples() const { return samples_; }
  const std::string& Failure() const { return failure_; }

  // A RIFF file counts its bytes in 32 bits: samples beyond this are dropped.
  static constexpr std::uint64_t kMaxSamples = 0xFFFFFFFFull - 64;

 private:
  AtomicFileWriter file_;
  std::uint64_t samples_ = 0;
  bool finished_ = false;
  bool result_ = false;
  std::string failure_;
};

}  // namespace zarvo
