#pragma once

#include <cstdint>
#include <string>

namespace zarvo {

// The wave-output device.  It plays one looping ring of unsigned 8-bit mono
// samples at 44100 Hz (128 is silence), from index 0 round and round, on its
// own, and counts how many samples it has taken.  The owner of the ring
// rewrites the places the device has already taken (behind the count, up to
// one loop back); what it writes there sounds one loop later.  Nothing is
// queued: the ring is the only buffer.
class AudioOutput {
 public:
  static constexpr std::int32_t kSampleRate = 44100;

  // Result codes of Open, as the wave-output interface numbers them.
  static constexpr std::int32_t kOk = 0;
  static constexpr std::int32_t kBadDevice = 2;   // no device could be opened
  static constexpr std::int32_t kNoDriver = 6;    // no sound system at all
  static constexpr std::int32_t kBadParameter = 11;

  virtual ~AudioOutput() = default;

  // Starts playing ring[0 .. length) in a loop.  The ring stays the caller's
  // and must live until Close.  Returns kOk, or the code of the failure, and
  // then Failure() says what the host reported.
  virtual std::int32_t Open(std::uint8_t* ring, std::int32_t length) = 0;
  // Stops playing; the device no longer touches the ring.  Harmless when closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Samples taken from the ring since Open.  Safe to read at any time from
  // the thread that owns the ring.
  virtual std::uint64_t PlayedSamples() const = 0;
  // Tells the device that the owner has finished writing into the ring, so
  // that a device running on its own thread sees every byte written so far.
  virtual void Publish() = 0;

  // What the host said about the latest failed Open (UTF-8), else empty.
  virtual std::string Failure() const = 0;
};

}  // namespace zarvo
