// The music player: its settings, the tone file, loading songs with their
// status values, the track commands as the sound chip runs them, voices
// meeting at a barrier, and sound effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "sound/mml_compiler.h"
#include "sound/quorvex.h"
#include "sound/song_commands.h"
#include "sound/song_writer.h"
#include "support/temp_folder.h"
#include "synth_fixture.h"

namespace zarvo {
namespace {

using Track = std::string;

// Two-byte little-endian numbers inside a track written as a string.
std::string U16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(static_cast<int>(v & 0xFFFF)) + U16(static_cast<int>(v >> 16)); }
Track Note(int note, int units) { return std::string(1, static_cast<char>(note)) + U16(units); }
const Track kEnd(1, '\xFF');

std::string Song(std::array<std::string, 10> tracks, std::int32_t version = 1200) {
  return WriteSong(tracks, version);
}

// A player on the virtual sound card, past the first (one-sample) refill
// of its output once Start() ran.
class PlayerFixture : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_EQ(player.Play(), TQuorvex::kSuccess);
    Samples(1);
  }
  void Samples(std::int64_t count) {
    while (count > 0) {
      const std::int64_t n = std::min<std::int64_t>(count, 5000);
      device.AdvanceSamples(static_cast<std::uint64_t>(n));
      player.Tick();
      count -= n;
    }
  }
  const TEnveloper::Voice& Voice(int v) { return player.Synth().VoiceAt(v); }

  HeadlessAudioOutput device;
  TQuorvex player{device};
};

TEST_F(PlayerFixture, SettingsStartAsThePlayerSetsThemAndKeepTheirRanges) {
  EXPECT_EQ(player.Interval(), 50);
  EXPECT_EQ(player.BufferSize(), 20000);
  EXPECT_EQ(player.Delay(), 1000);
  player.SetDelay(20000 - 10);
  EXPECT_EQ(player.Delay(), 1000);
  player.SetDelay(20000 - 11);
  EXPECT_EQ(player.Delay(), 19989);
  player.SetDelay(-1);
  EXPECT_EQ(player.Delay(), 19989);
  player.SetBufferSize(255);
  EXPECT_EQ(player.BufferSize(), 20000);
  player.SetBufferSize(300);
  EXPECT_EQ(player.BufferSize(), 300);
  player.SetDelay(290);
  EXPECT_EQ(player.Delay(), 19989);  // not below the new size − 10
  player.SetDelay(289);
  EXPECT_EQ(player.Delay(), 289);
  // The ring the output opens with is the one asked for.
  Start();
  EXPECT_EQ(player.Synth().ActiveBufferLength(), 300);
}

TEST_F(PlayerFixture, ToneFileFillsTheWavesAndEnvelopes) {
  player.LoadTones(ZARVO_SOURCE_DIR "/system/tones.wdt");
  std::string bytes = ReadWholeFile(ZARVO_SOURCE_DIR "/system/tones.wdt");
  EXPECT_EQ(player.Synth().Wave(4)[8], static_cast<std::uint8_t>(bytes[4 * 32 + 8]));
  EXPECT_EQ(player.Synth().EnvelopeTable(13)[4], static_cast<std::uint8_t>(bytes[3072 + 13 * 32 + 4]));
  TempFolder folder("quorvex");
  std::string short_file = (folder.path() / "short.wdt").string();
  WriteWholeFile(short_file, bytes.substr(0, 3583));
  EXPECT_THROW(player.LoadTones(short_file), EFileError);
  EXPECT_THROW(player.LoadTones((folder.path() / "missing.wdt").string()), EFileError);
}

TEST_F(PlayerFixture, SongStatusValues) {
  TempFolder folder("quorvex");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::string path = (folder.path() / name).string();
    WriteWholeFile(path, bytes);
    return path;
  };
  EXPECT_EQ(player.LoadSong((folder.path() / "missing.mzo").string()), TQuorvex::kCannotOpen);

  // A newer song loads, says so, and plays.
  EXPECT_EQ(player.LoadSong(write("newer.mzo", Song({Note(36, 100) + kEnd}, 1201))), TQuorvex::kNewerSong);
  Start();
  EXPECT_EQ(Voice(0).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(0).track_position, 3);

  // Nine tracks: the song in place stays.
  std::string nine = Song({Note(40, 5) + kEnd});
  nine[4] = 9;
  EXPECT_EQ(player.LoadSong(write("nine.mzo", nine)), TQuorvex::kSongFormat);
  EXPECT_TRUE(player.HasSong());
  EXPECT_EQ(Voice(0).state, TEnveloper::kPlaying);

  // A track longer than what follows it, a file cut inside the lengths:
  // the old song is gone and nothing is loaded.
  std::string lying = Song({Note(36, 1) + kEnd});
  lying[5] = 100;
  EXPECT_EQ(player.LoadSong(write("lying.mzo", lying)), TQuorvex::kSongFormat);
  EXPECT_FALSE(player.HasSong());
  EXPECT_EQ(Voice(0).state, TEnveloper::kStopped);
  EXPECT_EQ(player.LoadSong(write("cut.mzo", Song({}).substr(0, 30))), TQuorvex::kSongFormat);
  EXPECT_EQ(player.LoadSong(write("tiny.mzo", "abc")), TQuorvex::kSongFormat);

  // Negative and zero lengths are empty tracks.
  std::string empty = Song({});
  empty.replace(5, 4, U32(0xFFFFFFFFu));
  EXPECT_EQ(player.LoadSong(write("empty.mzo", empty)), TQuorvex::kSuccess);
  EXPECT_FALSE(player.HasSong());
}

TEST_F(PlayerFixture, BrokenTracksEndTheirVoiceAndNothingElse) {
  std::string self_jump = "h" + U32(0);
  std::string jump_out = "h" + U32(1000);
  std::string cut_note = std::string(1, 36) + "\x10";
  std::string unknown = "z" + Note(36, 10);
  std::string marker_without_end = "mverse";
  std::string sample_cut = "ukick.wav";
  player.LoadSongBytes(Song({self_jump, jump_out, cut_note, unknown, marker_without_end, sample_cut,
                             Note(36, 1000) + kEnd}),
                       "");
  Start();
  for (int v = 0; v < 6; ++v) EXPECT_EQ(Voice(v).state, TEnveloper::kStopped) << v;
  EXPECT_EQ(Voice(6).state, TEnveloper::kPlaying);
}

TEST_F(PlayerFixture, ALoopWithANoteGoesRoundAndRound) {
  // d, then a jump back to d: each round takes the note's length.
  player.LoadSongBytes(Song({Note(38, 10) + "h" + U32(static_cast<std::uint32_t>(-3))}), "");
  Start();
  Samples(20 * 7);
  EXPECT_EQ(Voice(0).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(0).track_position, 3);
}

// Voice 0 reaches the barrier at tick 20, voice 1 at tick 100; both go on
// at tick 101 together.
TEST_F(PlayerFixture, VoicesMeetAtTheBarrierAndGoOnTogether) {
  player.LoadSongBytes(Song({Note(36, 10) + "l" + Note(40, 30) + kEnd, Note(43, 50) + "l" + Note(47, 30) + kEnd}), "");
  Start();
  Samples(60);
  EXPECT_EQ(Voice(0).state, TEnveloper::kWaiting);
  EXPECT_EQ(Voice(1).state, TEnveloper::kPlaying);
  Samples(45);  // past tick 101
  EXPECT_EQ(Voice(0).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(1).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(0).next_event, 101u + 60u);
  EXPECT_EQ(Voice(1).next_event, Voice(0).next_event);
}

TEST_F(PlayerFixture, AnEndedVoiceReleasesTheWaitingOnes) {
  player.LoadSongBytes(Song({"l" + Note(40, 30) + kEnd, Note(43, 50) + kEnd}), "");
  Start();
  Samples(50);
  EXPECT_EQ(Voice(0).state, TEnveloper::kWaiting);
  Samples(60);  // voice 1 ends at tick 100; voice 0 goes on at 101
  EXPECT_EQ(Voice(1).state, TEnveloper::kStopped);
  EXPECT_EQ(Voice(0).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(0).next_event, 101u + 60u);
}

TEST_F(PlayerFixture, CommandsSetTheVoice) {
  std::string wave(32, '\x20');
  std::string levels(32, '\x30');  // 48: above 15, becomes 15
  player.LoadSongBytes(Song({"d\x80" "e\x07" "f\x03" "g" + U16(240) + "k\x0C" "n\xFB" "s\x01\x0F\x0A" "t\x01" "p" +
                             "q\x05" + wave + "r\x02" + levels + "mverse" + std::string(1, '\0') + "otitle" +
                             std::string(1, '\0') + "i" + "j\x24\x30" + U16(100) + kEnd}),
                       "");
  Start();
  const auto& v = Voice(0);
  EXPECT_EQ(v.volume, 0x80);
  EXPECT_EQ(v.envelope_speed, 7);
  EXPECT_EQ(v.wave_number, 3);
  EXPECT_EQ(player.Synth().Tempo(), 240);
  EXPECT_EQ(v.envelope, 12);
  EXPECT_EQ(v.detune, -5);
  EXPECT_EQ(v.vibrato_restart, 1);
  EXPECT_EQ(v.vibrato_speed, 15 << 16);
  EXPECT_EQ(v.vibrato_depth, 10);
  EXPECT_TRUE(v.one_shot);
  EXPECT_EQ(player.Synth().Wave(5)[31], 0x20);
  EXPECT_EQ(player.Synth().EnvelopeTable(2)[0], 15);
  // The glide, tied: its length is twice the duration, and the tie is used up.
  EXPECT_EQ(v.glide_length, 200);
  EXPECT_FALSE(v.tie);
  EXPECT_EQ(v.next_event, 200u);
}

TEST(SongFormat, SampleNamesStayInsideTheSongsFolder) {
  for (const char* good : {"kick.wav", "drums\\kick.wav", "a/b..c/kick.wav", "..kick.wav"}) {
    EXPECT_TRUE(song::SampleNameStaysInside(good)) << good;
  }
  for (const char* bad : {"", "..\\kick.wav", "drums/../../kick.wav", "/etc/kick.wav", "\\kick.wav", "C:kick.wav", ".."}) {
    EXPECT_FALSE(song::SampleNameStaysInside(bad)) << bad;
  }
}

TEST_F(PlayerFixture, SampleSlotsLoadFromTheSongsFolder) {
  TempFolder folder("quorvex");
  WriteWholeFile((folder.path() / "kick.wav").string(), MakeWav(1, 1, 44100, 1, 8, std::string(100, '\x90')));
  std::string folder_text = folder.path().string();
  player.LoadSongBytes(Song({"ukick.wav" + std::string(1, '\0') + "\x60" + "u..\\kick.wav" + std::string(1, '\0') +
                             "\x61" + kEnd}),
                       folder_text);
  Start();
  EXPECT_EQ(player.Synth().SampleSlotBits(96), 7);
  EXPECT_TRUE(player.Synth().SampleSlot(97).empty());
}

// A compiled song keeps its time: at tempo 120 a quarter note is 22050
// samples.
TEST_F(PlayerFixture, ACompiledSongPlaysInTime) {
  ASSERT_EQ(player.LoadSongBytes(CompileMml("A t120 l4 c d\nB l2 r c"), ""), TQuorvex::kSuccess);
  Start();
  // Track A: the song's tempo (3), voice settings (14), t120 (3), c (3),
  // d (3), end.
  constexpr int kAfterC = 3 + 14 + 3 + 3;
  EXPECT_EQ(Voice(0).track_position, kAfterC);
  Samples(22049);
  EXPECT_EQ(Voice(0).track_position, kAfterC);
  Samples(1);
  EXPECT_EQ(Voice(0).track_position, kAfterC + 3);
  Samples(22050);
  EXPECT_EQ(Voice(0).state, TEnveloper::kStopped);
  EXPECT_EQ(Voice(1).state, TEnveloper::kPlaying);
  EXPECT_EQ(Voice(1).rest, false);  // its c started with the second half note
}

TEST_F(PlayerFixture, EffectsLoadPlayAndFree) {
  TempFolder folder("quorvex");
  std::string wav = (folder.path() / "beep.wav").string();
  WriteWholeFile(wav, MakeWav(1, 1, 44100, 1, 8, std::string(500, '\xA0')));
  std::string text = (folder.path() / "text.wav").string();
  WriteWholeFile(text, "not a sound");
  EXPECT_EQ(player.LoadEffect((folder.path() / "missing.wav").string()), nullptr);
  EXPECT_EQ(player.LastStatus(), TQuorvex::kCannotOpen);
  EXPECT_EQ(player.LoadEffect(text), nullptr);
  EXPECT_EQ(player.LastStatus(), TQuorvex::kNotWav);
  TSoundEffect* beep = player.LoadEffect(wav);
  ASSERT_NE(beep, nullptr);
  Start();
  // Mixed at once, one delay (1000 samples) ahead of the card.
  const std::uint8_t* ring = player.Synth().Ring();
  player.PlayEffect(beep, 128);
  EXPECT_EQ(ring[1 + 1000], 0xA0);
  EXPECT_EQ(ring[1 + 1000 + 500], 128);
  TSoundEffect stranger;
  player.PlayEffect(&stranger, 128);  // not loaded: ignored
  EXPECT_EQ(ring[1 + 1000], 0xA0);
  player.FreeEffect(&stranger);
  EXPECT_EQ(player.EffectCount(), 1u);
  player.FreeEffect(beep);
  EXPECT_EQ(player.EffectCount(), 0u);
  beep = player.LoadEffect(wav);
  player.PlayEffect(beep, 128);
  player.StopEffects();
  EXPECT_EQ(player.EffectCount(), 0u);
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(player.Synth().EffectRemaining(slot), 0);
}

TEST_F(PlayerFixture, StopAndUnload) {
  player.LoadSongBytes(Song({Note(36, 1000) + kEnd, Note(40, 1000) + kEnd}), "");
  Start();
  player.Stop();
  EXPECT_EQ(Voice(0).state, TEnveloper::kStopped);
  EXPECT_TRUE(player.HasSong());
  EXPECT_EQ(player.Play(), TQuorvex::kSuccess);  // from the beginning again
  EXPECT_EQ(Voice(1).track_position, 0);
  player.Unload();
  EXPECT_FALSE(player.HasSong());
  EXPECT_FALSE(Voice(0).has_track);
  Samples(100);  // nothing left to read
}

}  // namespace
}  // namespace zarvo
