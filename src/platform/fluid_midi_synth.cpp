#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/midi_synth.h"
#include "platform/shared_library.h"

namespace zarvo {
namespace {

// FluidSynth is opened on first use, not linked: its library pulls in some
// forty others (sound servers, codecs, GLib) whose loading cost every start
// of the player, `zarvo eval` included, over ten milliseconds, and most
// games never play MIDI.
#define ZARVO_FLUID_FUNCTIONS(X)                                                                             \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)           \
  X(fluid_settings_setint) X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth)                 \
  X(fluid_synth_sfload) X(fluid_synth_all_sounds_off) X(fluid_synth_system_reset)                            \
  X(fluid_synth_get_active_voice_count) X(fluid_synth_write_float) X(new_fluid_player) X(delete_fluid_player) \
  X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_stop) X(fluid_player_get_status)

struct FluidApi {
  ZARVO_FLUID_FUNCTIONS(ZARVO_LIBRARY_POINTER)
};

const LoadedLibrary<FluidApi>& FluidLibrary() {
  return LoadLibraryOnce<FluidApi>(
      {"libfluidsynth.so.3", "libfluidsynth.so.2"},
      [](SharedLibrary& library, FluidApi& table) { ZARVO_FLUID_FUNCTIONS(ZARVO_LIBRARY_BIND) });
}

// FluidSynth's default gain (0.2) leaves a General MIDI song at a few steps
// of an 8-bit sample; this brings a full arrangement near the chip's music.
constexpr double kGain = 1.0;
// Samples made at a time between looks at the file's end (1.5 ms).
constexpr std::int32_t kSlice = 64;

class FluidMidiSynth final : public MidiSynth {
 public:
  explicit FluidMidiSynth(std::string soundfont) : soundfont_(std::move(soundfont)) {}
  ~FluidMidiSynth() override {
    DropPlayer();
    if (synth_) fl_->delete_fluid_synth(synth_);
    if (settings_) fl_->delete_fluid_settings(settings_);
  }
  FluidMidiSynth(const FluidMidiSynth&) = delete;
  FluidMidiSynth& operator=(const FluidMidiSynth&) = delete;

  bool Play(std::string_view bytes, bool repeat) override {
    Stop();
    failure_ = CheckMidiFile(bytes);
    if (!failure_.empty() || !Ready()) return false;
    file_.assign(bytes);
    repeat_ = repeat;
    if (!StartPlayer()) {
      failure_ = "FluidSynth could not start the MIDI file";
      return false;
    }
    return true;
  }

  void Stop() override {
    DropPlayer();
    if (synth_) {
      fl_->fluid_synth_all_sounds_off(synth_, -1);
      // Programs, controllers and effect tails of the last file go too.
      fl_->fluid_synth_system_reset(synth_);
    }
  }

  bool Playing() const override {
    return player_ != nullptr && (repeat_ || fl_->fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING);
  }

  void AddTo(std::int32_t* mix, std::int32_t count) override {
    if (player_ == nullptr || count <= 0) return;
    const auto n = static_cast<std::size_t>(count);
    if (left_.size() < n) {
      left_.resize(n);
      right_.resize(n);
    }
    // The file starts again (when it repeats) at most once a refill: a file
    // that takes no time would otherwise start over for ever.  Made in short
    // slices, so a repeat follows the end within a slice.
    bool restarted = false;
    for (std::int32_t at = 0; at < count; at += kSlice) {
      if (fl_->fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
        if (repeat_ && !restarted) {
          DropPlayer();
          restarted = true;
          if (!StartPlayer()) break;
        } else if (!repeat_ && fl_->fluid_synth_get_active_voice_count(synth_) == 0) {
          // Ended, and its last notes have died away.
          DropPlayer();
          break;
        }
      }
      const std::int32_t slice = std::min(kSlice, count - at);
      fl_->fluid_synth_write_float(synth_, slice, left_.data() + at, 0, 1, right_.data() + at, 0, 1);
      for (std::int32_t i = at; i < at + slice; ++i) {
        const auto k = static_cast<std::size_t>(i);
        mix[i] += static_cast<std::int32_t>(std::lround((left_[k] + right_[k]) * 96.0f));
      }
    }
  }

  std::string Failure() const override { return failure_; }

 private:
  // Makes the synthesizer and reads the soundfont the first time a file
  // plays (it takes a while, and many games never play MIDI).
  bool Ready() {
    if (synth_ != nullptr) return true;
    if (tried_) {
      failure_ = failed_because_;
      return false;
    }
    tried_ = true;
    fl_ = FluidLibrary().functions.get();
    if (fl_ == nullptr) return Fail(FluidLibrary().failure);
    // Its complaints would reach the terminal; ours say what went wrong.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fl_->fluid_set_log_function(level, nullptr, nullptr);
    }
    settings_ = fl_->new_fluid_settings();
    if (settings_ == nullptr) return Fail("FluidSynth could not start");
    fl_->fluid_settings_setnum(settings_, "synth.sample-rate", 44100.0);
    fl_->fluid_settings_setnum(settings_, "synth.gain", kGain);
    fl_->fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fl_->fluid_settings_setint(settings_, "synth.lock-memory", 0);
    // The file advances with the samples made, not with the wall clock.
    fl_->fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = fl_->new_fluid_synth(settings_);
    if (synth_ == nullptr) return Fail("FluidSynth could not start");
    if (fl_->fluid_synth_sfload(synth_, soundfont_.c_str(), 1) == FLUID_FAILED) {
      fl_->delete_fluid_synth(synth_);
      synth_ = nullptr;
      return Fail("the soundfont " + soundfont_ + " cannot be read");
    }
    return true;
  }

  bool Fail(std::string why) {
    failed_because_ = failure_ = std::move(why);
    return false;
  }

  // A player for the file, started; false when FluidSynth refused it.
  bool StartPlayer() {
    player_ = fl_->new_fluid_player(synth_);
    if (player_ == nullptr || fl_->fluid_player_add_mem(player_, file_.data(), file_.size()) != FLUID_OK ||
        fl_->fluid_player_play(player_) != FLUID_OK) {
      DropPlayer();
      return false;
    }
    return true;
  }

  void DropPlayer() {
    if (player_ == nullptr) return;
    fl_->fluid_player_stop(player_);
    fl_->delete_fluid_player(player_);
    player_ = nullptr;
  }

  std::string soundfont_;
  const FluidApi* fl_ = nullptr;  // set by the first Ready()
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  bool tried_ = false;
  std::string failed_because_;
  std::string failure_;
  std::string file_;     // the file playing, for its repeats
  bool repeat_ = false;
  std::vector<float> left_, right_;
};

}  // namespace

std::unique_ptr<MidiSynth> OpenFluidMidiSynth(std::string soundfont) {
  return std::make_unique<FluidMidiSynth>(std::move(soundfont));
}

}  // namespace zarvo
