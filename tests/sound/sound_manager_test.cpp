// The game's sound: effects by handle, background music of both kinds, the
// sound switch, and MIDI sound mixed into the sequencer's ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/midi_synth.h"
#include "sound/quorvex.h"
#include "sound/song_writer.h"
#include "sound/sound_manager.h"
#include "support/midi_file_builder.h"
#include "support/temp_folder.h"
#include "synth_fixture.h"

namespace zarvo {
namespace {

// A MIDI synthesizer that checks files as the real one does and plays a
// steady level, so the mix can be seen in the ring.
class SteadyMidi final : public MidiSynth {
 public:
  // Counts each call, keeps the repeat flag, and plays only when CheckMidiFile reports no fault;
  // any fault text it returns is kept as the failure.
  bool Play(std::string_view bytes, bool repeat) override {
    ++plays;
    last_repeat = repeat;
    failure = CheckMidiFile(bytes);
    playing = failure.empty();
    return playing;
  }
  void Stop() override {
    ++stops;
    playing = false;
  }
  bool Playing() const override { return playing; }
  // Adds the same level to each mixed sample while playing. With nothing else sounding, a ring
  // sample then reads 128 + 20.
  void AddTo(std::int32_t* mix, std::int32_t count) override {
    if (!playing) return;
    for (std::int32_t i = 0; i < count; ++i) mix[i] += kLevel;
  }
  std::string Failure() const override { return failure; }

  static constexpr std::int32_t kLevel = 20;
  int plays = 0, stops = 0;
  bool last_repeat = false, playing = false;
  std::string failure;
};

class SoundManager : public ::testing::Test {
 protected:
  // Writes the bytes into the temporary folder and returns the full path; Path only builds a path,
  // for files that must not exist.
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = (folder.path() / name).string();
    WriteWholeFile(path, bytes);
    return path;
  }
  std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
  // An effect longer than the ring, so part of it waits in its slot.
  std::string LongEffect() { return Put("shot.wav", MakeWav(1, 1, 44100, 1, 8, std::string(30000, '\xA0'))); }
  // A song whose first voice holds one long note.
  static std::string LongSong() { return WriteSong({std::string("\x24\xFF\x7F\xFF", 4)}, 1200); }
  // Plays `count` samples on the card and refills them; answers the last
  // sample written.
  std::uint8_t Samples(std::int32_t count) {
    // Moves the card, lets Tick refill the ring, then reads the place just behind WriteCursor,
    // wrapping round. A cursor at 0 with length 22050 reads place 22049.
    device.AdvanceSamples(static_cast<std::uint64_t>(count));
    sequencer.Tick();
    const std::int32_t length = sequencer.Synth().ActiveBufferLength();
    return sequencer.Synth().Ring()[(sequencer.Synth().WriteCursor() + length - 1) % length];
  }

  // Members are built in declaration order, so the device exists before the sequencer that takes
  // it, and the sequencer and MIDI synth exist before the manager that takes both.
  TempFolder folder{"zarvo-sound-manager"};
  HeadlessAudioOutput device;
  TQuorvex sequencer{device};
  SteadyMidi midi;
  TSndManager sound{sequencer, midi};
};

TEST_F(SoundManager, EffectsAreKnownByHandlesThatFreeingForgets) {
  const std::string wav = LongEffect();
  const std::int32_t first = sound.LoadEffect(wav);
  // Loading the same file twice gives two distinct handles and two stored effects.
  const std::int32_t second = sound.LoadEffect(wav);
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(sequencer.EffectCount(), 2u);

  sound.PlayEffect(first);
  EXPECT_TRUE(sequencer.Synth().IsOpen()) << "playing an effect opens the output";
  EXPECT_GT(sequencer.Synth().EffectRemaining(1), 0);

  // Freeing every effect also empties the slot the playing effect was using.
  sound.FreeAllEffects();
  EXPECT_EQ(sequencer.EffectCount(), 0u);
  EXPECT_EQ(sequencer.Synth().EffectRemaining(1), 0);
  // Handles that were freed, zero, negative or never issued all play nothing.
  for (std::int32_t handle : {first, second, 0, -1, 12345}) {
    sound.PlayEffect(handle);
    EXPECT_EQ(sequencer.Synth().EffectRemaining(1), 0) << "handle " << handle;
  }
  EXPECT_GT(sound.LoadEffect(wav), second) << "a handle is never given twice";
}

TEST_F(SoundManager, AnEffectThatCannotLoadIsHandleZero) {
  // A broken song leaves status 3; a missing effect file must not touch it.
  sequencer.LoadSongBytes("abc", "");
  ASSERT_EQ(sequencer.LastStatus(), TQuorvex::kSongFormat);
  EXPECT_EQ(sound.LoadEffect(Path("missing.wav")), 0);
  EXPECT_EQ(sequencer.LastStatus(), TQuorvex::kSongFormat);
  // A file that is there but no WAV file says so in the status.
  EXPECT_EQ(sound.LoadEffect(Put("text.wav", "hello")), 0);
  EXPECT_EQ(sequencer.LastStatus(), TQuorvex::kNotWav);
  EXPECT_EQ(sequencer.EffectCount(), 0u);
}

TEST_F(SoundManager, SongsPlayOnTheSequencerWhateverTheCaseOfTheirExtension) {
  for (const char* name : {"song.mzo", "SONG2.MZO", "Song3.Mzo"}) {
    // Stopping and unloading first ensures each pass starts with no song, so the voice state seen
    // is that file's.
    sound.StopMusic();
    sequencer.Unload();
    sound.PlayMusic(Put(name, LongSong()), false);
    EXPECT_EQ(sound.Music(), TSndManager::kSongMusic) << name;
    EXPECT_EQ(sequencer.Synth().VoiceAt(0).state, TEnveloper::kPlaying) << name;
  }
  sound.StopMusic();
  EXPECT_EQ(sound.Music(), TSndManager::kNoMusic);
  EXPECT_EQ(sequencer.Synth().VoiceAt(0).state, TEnveloper::kStopped);
}

TEST_F(SoundManager, FilesThatAreNoMusicDoNothing) {
  // A missing file, a file with another extension, one with none, and one whose .mzo is not last
  // are all refused, even when they hold valid song bytes.
  for (const std::string& file : {Path("missing.mzo"), Put("picture.bmp", "BM"), Put("noext", LongSong()),
                                  Put("dot.mzo.txt", LongSong())}) {
    sound.PlayMusic(file, true);
    EXPECT_EQ(sound.Music(), TSndManager::kNoMusic) << file;
  }
  EXPECT_EQ(midi.plays, 0);
  EXPECT_FALSE(sequencer.HasSong());
  // Stopping with nothing playing changes nothing.
  sound.StopMusic();
  EXPECT_EQ(sound.Music(), TSndManager::kNoMusic);
  EXPECT_EQ(midi.stops, 0);
}

TEST_F(SoundManager, MidiFilesPlayOnTheMidiSynthesizerMixedIntoTheRing) {
  sound.PlayMusic(Put("tune.MID", MidiTune({60, 64})), true);
  EXPECT_EQ(sound.Music(), TSndManager::kMidiMusic);
  EXPECT_TRUE(midi.last_repeat);
  ASSERT_TRUE(sequencer.Synth().IsOpen()) << "the MIDI sound goes through the sequencer's ring";
  // The first refill after the open writes one sample only, so the next call reads a freshly mixed
  // sample of 128 + kLevel.
  Samples(1);
  EXPECT_EQ(Samples(500), 128 + SteadyMidi::kLevel);

  sound.StopMusic();
  EXPECT_EQ(sound.Music(), TSndManager::kNoMusic);
  EXPECT_FALSE(midi.playing);
  // After the stop, the MIDI synth adds nothing and refills write plain silence.
  EXPECT_EQ(Samples(500), 128);
}

TEST_F(SoundManager, NewMusicReplacesMusicOfTheOtherKind) {
  sound.PlayMusic(Put("tune.mid", MidiTune({60})), false);
  sound.PlayMusic(Put("song.mzo", LongSong()), false);
  EXPECT_FALSE(midi.playing) << "the MIDI file no longer plays under the song";
  EXPECT_EQ(sound.Music(), TSndManager::kSongMusic);
  // The file was written earlier, so Path is enough to play it again.
  sound.PlayMusic(Path("tune.mid"), false);
  EXPECT_EQ(sequencer.Synth().VoiceAt(0).state, TEnveloper::kStopped) << "the song no longer plays under the MIDI file";
  EXPECT_EQ(sound.Music(), TSndManager::kMidiMusic);
}

TEST_F(SoundManager, ABrokenMidiFilePlaysNothingAndIsLogged) {
  const std::string tune = MidiTune({60, 64});
  MessageCapture capture;
  // One file loses its last 4 bytes and the other is plain text. Each refusal logs one message.
  for (const std::string& file : {Put("cut.mid", tune.substr(0, tune.size() - 4)), Put("text.mid", "hello")}) {
    sound.PlayMusic(file, true);
    EXPECT_EQ(sound.Music(), TSndManager::kNoMusic) << file;
  }
  ASSERT_EQ(capture.log.size(), 2u);
  EXPECT_NE(capture.log[0].find("cut.mid: the MIDI file is cut short"), std::string::npos) << capture.log[0];
}

TEST_F(SoundManager, SwitchedOffNothingPlaysUntilSwitchedOn) {
  const std::int32_t shot = sound.LoadEffect(LongEffect());
  // Switching sound off also closes the output.
  sound.SetEnabled(false);
  EXPECT_FALSE(sequencer.Synth().IsOpen());
  sound.PlayEffect(shot);
  sound.PlayMusic(Put("song.mzo", LongSong()), false);
  sound.PlayMusic(Put("tune.mid", MidiTune({60})), false);
  EXPECT_FALSE(sequencer.Synth().IsOpen()) << "no playing call opens the output again";
  EXPECT_EQ(sound.Music(), TSndManager::kNoMusic);
  EXPECT_EQ(midi.plays, 0);

  // Switching back on reopens the output, and a handle loaded earlier plays again.
  sound.SetEnabled(true);
  EXPECT_TRUE(sequencer.Synth().IsOpen());
  sound.PlayEffect(shot);
  EXPECT_GT(sequencer.Synth().EffectRemaining(1), 0);
}

}  // namespace
}  // namespace zarvo
