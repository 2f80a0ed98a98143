/*
 * Drives the synthesizer for music and sound effects: it owns the loaded song's tracks and the
 * effect sounds, and hands them to the synth when asked to play. A song file holds a version and a
 * track count, then one length-prefixed command stream per track; LoadSongBytes copies each stream
 * into tracks_, and Play passes the loaded ones to the voices. Unload detaches every voice from
 * its track before the track buffers are released. Most calls record their outcome in status_,
 * which SetOutput refreshes from the synth's failure state.
 */
#include "sound/quorvex.h"

#include <algorithm>
#include <cstring>

#include "platform/host_files.h"
#include "sound/wav_samples.h"

namespace zarvo {
namespace {

// The folder part of a system path ("music\a.mzo" → "music"), empty for a
// bare name.
std::string FolderOf(std::string_view path) {
  // Both backslash and slash count as folder separators.
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// Little-endian: the byte at `at` is the lowest, so 01 00 00 00 reads as 1. The caller must make
// sure four bytes are there.
std::uint32_t Read32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

TQuorvex::TQuorvex(AudioOutput& output) : synth_(output) {
  // The synth reads track commands through commands_; the destructor clears this pointer last,
  // after the tracks are unloaded.
  synth_.SetTrackCommands(&commands_);
  // The player's settings, in this order: the ring of 20000 samples (about
  // 0.45 s) and effects one delay of 1000 samples ahead.
  SetInterval(kDefaultInterval);
  SetBufferSize(kDefaultBufferSize);
  SetDelay(TEnveloper::kDefaultDelay);
}

TQuorvex::~TQuorvex() {
  StopEffects();
  Unload();
  synth_.SetTrackCommands(nullptr);
}

void TQuorvex::SetInterval(std::int32_t milliseconds) {
  if (milliseconds >= 0) interval_ = milliseconds;
}

void TQuorvex::SetDelay(std::int32_t samples) {
  // Negative delays, and delays at or above the buffer size less 10, are ignored.
  if (samples >= 0 && samples < BufferSize() - 10) synth_.SetDelay(samples);
}

void TQuorvex::LoadTones(std::string_view file) {
  const std::string bytes = ReadWholeFile(file, kMaxSongFileBytes);
  // Only a short file is refused; bytes past the wave and envelope tables are ignored.
  if (bytes.size() < static_cast<std::size_t>(kToneFileBytes)) {
    throw EFileError(std::string(file) + ": a tone file has 3584 bytes, this one " + std::to_string(bytes.size()));
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // Wave tables come first, then envelope tables, each kTableLength bytes long.
  for (int w = 0; w < song::kWaveTables; ++w, p += song::kTableLength) {
    std::memcpy(synth_.Wave(w).data(), p, song::kTableLength);
  }
  for (int e = 0; e < song::kEnvelopes; ++e, p += song::kTableLength) {
    std::memcpy(synth_.EnvelopeTable(e).data(), p, song::kTableLength);
  }
}

std::uint8_t TQuorvex::SetOutput(bool on) {
  if (on) {
    synth_.Start();
  } else {
    synth_.Close();
  }
  status_ = synth_.Failed() ? kOutputFailed : kSuccess;
  return status_;
}

std::uint8_t TQuorvex::Play() {
  SetOutput(true);
  // Tracks are handed over only when the output works; tracks with nothing loaded leave their
  // voice as it is.
  if (OutputWorks()) {
    for (int v = 0; v < song::kTrackCount; ++v) {
      if (const auto& track = tracks_[static_cast<std::size_t>(v)]) synth_.SetTrack(v, *track);
    }
  }
  return status_;
}

void TQuorvex::Stop() {
  if (!OutputWorks()) return;
  for (int v = 0; v < song::kTrackCount; ++v) synth_.StopVoice(v);
}

void TQuorvex::Unload() {
  Stop();
  // The voices let go of the commands before they are freed.
  for (int v = 0; v < song::kTrackCount; ++v) {
    TEnveloper::Voice& voice = synth_.VoiceAt(v);
    // Each voice still playing is stopped here, since Stop skips every voice when the output does
    // not work.
    if (voice.state != TEnveloper::kStopped) synth_.StopVoice(v);
    voice.has_track = false;
    voice.track = {};
    voice.track_position = 0;
  }
  for (auto& track : tracks_) track.reset();
}

bool TQuorvex::HasSong() const {
  return std::any_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t != nullptr; });
}

std::uint8_t TQuorvex::LoadSong(std::string_view file) {
  status_ = kSuccess;
  std::string bytes;
  try {
    bytes = ReadWholeFile(file, kMaxSongFileBytes);
  } catch (const EFileError&) {
    status_ = kCannotOpen;
    return status_;
  }
  return LoadSongBytes(bytes, FolderOf(file));
}

std::uint8_t TQuorvex::LoadSongBytes(std::string_view bytes, std::string sample_folder) {
  status_ = kSuccess;
  // Version and track count; a file too short for them is no song.
  if (bytes.size() < 5 || static_cast<std::uint8_t>(bytes[4]) != song::kTrackCount) {
    status_ = kSongFormat;
    return status_;
  }
  // A newer version is only noted in status_; loading goes on.
  if (static_cast<std::int32_t>(Read32(bytes, 0)) > song::kVersion) status_ = kNewerSong;
  // The old song is dropped before reading, so a broken file leaves no song loaded at all.
  Unload();
  std::size_t at = 5;
  for (int v = 0; v < song::kTrackCount; ++v) {
    // A length that the rest of the file cannot hold is a broken song.
    if (bytes.size() - at < 4) {
      Unload();
      status_ = kSongFormat;
      return status_;
    }
    const auto length = static_cast<std::int32_t>(Read32(bytes, at));
    at += 4;
    // A length of zero or below leaves the track empty; a length that runs past the end of the
    // data makes the song broken.
    if (length > 0 && static_cast<std::size_t>(length) > bytes.size() - at) {
      Unload();
      status_ = kSongFormat;
      return status_;
    }
    if (length > 0) {
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
      tracks_[static_cast<std::size_t>(v)] =
          std::make_unique<std::vector<std::uint8_t>>(begin, begin + length);
      at += static_cast<std::size_t>(length);
    }
  }
  // The sample folder changes only once the whole file has been read.
  commands_.SetSampleFolder(std::move(sample_folder));
  return status_;
}

TSoundEffect* TQuorvex::LoadEffect(std::string_view file) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(file, kMaxSoundFileBytes);
  } catch (const EFileError&) {
    status_ = kCannotOpen;
    return nullptr;
  }
  WavSound sound = ReadWav(bytes);
  if (!sound.valid()) {
    status_ = kNotWav;
    return nullptr;
  }
  auto effect = std::make_unique<TSoundEffect>();
  // The samples are held by a shared pointer, which PlayEffect hands to the synth.
  effect->samples = std::make_shared<const std::vector<std::uint8_t>>(std::move(sound.samples));
  effects_.push_back(std::move(effect));
  return effects_.back().get();
}

void TQuorvex::FreeEffect(TSoundEffect* effect) {
  auto found = std::find_if(effects_.begin(), effects_.end(), [effect](const auto& e) { return e.get() == effect; });
  // Pointers not returned by LoadEffect, or already freed, are ignored.
  if (found == effects_.end()) return;
  effects_.erase(found);
}

void TQuorvex::PlayEffect(TSoundEffect* effect, std::int32_t volume) {
  SetOutput(true);
  if (!OutputWorks() || effect == nullptr) return;
  // The pointer is dereferenced only after it is found among the loaded effects.
  bool loaded = std::any_of(effects_.begin(), effects_.end(), [effect](const auto& e) { return e.get() == effect; });
  if (!loaded) return;
  synth_.PlayEffect(effect->samples, static_cast<std::int32_t>(effect->samples->size()), volume);
}

void TQuorvex::StopEffects() {
  effects_.clear();
  synth_.ClearEffects();
}

void TQuorvex::Tick() {
  if (OutputWorks()) synth_.Render();
}

}  // namespace zarvo
