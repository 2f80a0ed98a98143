#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarvo {

class AudioOutput;

// Owns the looping ring of 8-bit samples that the audio device plays round
// and round, and the device itself.  A refill (done by the synthesizer built
// on top) rewrites exactly the stretch the device has played since the last
// refill; what it writes sounds one full ring later, so the latency is the
// ring's length.  Nothing is queued or streamed.
class TSoundGenerator {
 public:
  static constexpr std::int32_t kRingSize = 65536;
  static constexpr std::int32_t kMinBufferLength = 256;
  static constexpr std::int32_t kMaxBufferLength = 59999;
  static constexpr std::int32_t kDefaultBufferLength = 22050;
  static constexpr std::int32_t kWaveTables = 96;
  static constexpr std::int32_t kWaveLength = 32;
  static constexpr std::uint8_t kSilence = 128;

  using WaveTable = std::array<std::uint8_t, kWaveLength>;

  explicit TSoundGenerator(AudioOutput& output);
  virtual ~TSoundGenerator();
  TSoundGenerator(const TSoundGenerator&) = delete;
  TSoundGenerator& operator=(const TSoundGenerator&) = delete;

  // Takes effect at the next Open; lengths outside 256 … 59999 are ignored.
  void SetBufferLength(std::int32_t samples);
  std::int32_t RequestedBufferLength() const { return requested_length_; }
  std::int32_t ActiveBufferLength() const { return active_length_; }

  // Starts the device on a silent ring of the requested length.  Does
  // nothing while open.  A device that cannot be opened sets Failed() and
  // the error text; nothing is thrown and the generator stays closed.
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  bool Failed() const { return failed_; }

  // The name of a device result code; also kept as LastErrorText().
  std::string ErrorText(std::int32_t code);
  std::int32_t LastResult() const { return last_result_; }
  const std::string& LastErrorText() const { return last_error_text_; }

  const std::uint8_t* Ring() const { return ring_.data(); }
  std::int32_t PlayPosition() const { return play_position_; }
  std::int32_t RefillPosition() const { return refill_position_; }
  std::int32_t WriteCursor() const { return write_cursor_; }

  WaveTable& Wave(std::int32_t table) { return wave_tables_[static_cast<std::size_t>(table)]; }
  const WaveTable& Wave(std::int32_t table) const { return wave_tables_[static_cast<std::size_t>(table)]; }

 protected:
  // Starts a refill: reads the device's position P (modulo the active
  // length) and returns how many samples to write from WriteCursor() on, so
  // that the cursor reaches P.  The first refill after an Open writes the
  // single sample before P.
  std::int32_t BeginRefill();
  // Ends a refill: P becomes the refill position and the device is told.
  void EndRefill();
  // Where the device is now, in ring places.
  std::int32_t DevicePosition() const;

  AudioOutput& output_;
  std::array<std::uint8_t, kRingSize> ring_{};
  std::int32_t active_length_ = kDefaultBufferLength;
  std::int32_t play_position_ = 0;
  std::int32_t refill_position_ = 0;
  std::int32_t write_cursor_ = 0;
  std::array<WaveTable, kWaveTables> wave_tables_{};

 private:
  std::int32_t last_result_ = 0;
  std::string last_error_text_;
  std::int32_t requested_length_ = kDefaultBufferLength;
  bool open_ = false;
  bool failed_ = false;
  bool first_refill_ = false;
};

}  // namespace zarvo
