#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player_options.h"
#include "kernel/window_natives.h"
#include "platform/messages.h"
#include "screen/run_flags.h"
#include "screen/screen_state.h"

namespace zarvo {
class AudioOutput;
class Clock;
class FontService;
class FrameLoop;
class GameWindow;
class HeadlessAudioOutput;
class InputDevices;
class MouseHandler;
class InputState;
class MidiSynth;
class ScriptedInputState;
class TKernel;
class TPrjManager;
class TQuorvex;
class TSndManager;
class TTimeAnalyzer;
class VirtualClock;
class WavRecorder;
struct WindowEvent;
}  // namespace zarvo

namespace zarvo::app {

class KernelFrameHost;
class KernelMouseHost;

// The player: owns the subsystems of one play run and wires them in their
// start-up order (scripted input, window, clock, kernel boot, page, frame
// loop), then runs the event loop until the window closes or the frames
// asked for have run.  The members go in the reverse order.
class Player {
 public:
  explicit Player(PlayerOptions options);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The exit status: 0 played, 3 nothing could be played (one line on
  // stderr says why).
  int Run();

 private:
  bool StartUp();
  // Opens the project and runs the page the command line (or the system's
  // Usr project) starts with; false when nothing runs (said on stderr).
  bool StartPage();
  // The sound card (or the headless one), the sequencer with the system
  // folder's tone file, the MIDI synthesizer and the game's sound manager.
  void StartSound(const std::string& system_dir);
  // The sequencer's own 50 ms timer: refills the ring when it is due.
  void RunSoundTimer();
  // Closes the sound card and completes the --record-audio file; false
  // (after a line on stderr) when the recording failed.
  bool FinishSound();
  void Loop();
  void HandleEvent(const WindowEvent& event);
  // The F12 screenshot's file: zarvo-screenshot-N.png in the current
  // directory, N the first number not taken.
  std::string NextScreenshotName();
  // $screenWidth and $screenHeight from the window's client size.
  void WriteScreenSize();
  // False (after a line on stderr) when it could not be written.
  bool SaveScreenshot(const std::string& host_path, bool announce);
  // Frames that count towards --frames so far.
  long FramesDone() const;

  PlayerOptions options_;
  RunFlags flags_;
  std::unique_ptr<GameWindow> window_;
  // The window as the scripts size it.
  ScriptWindow script_window_;
  // What the polling natives read: the window's devices (none headless),
  // under the scripted input when there is one.
  std::unique_ptr<InputState> input_;
  ScriptedInputState* scripted_ = nullptr;  // input_, when scripted
  std::unique_ptr<InputDevices> devices_;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_clock_ = nullptr;  // the clock, when headless
  std::unique_ptr<WavRecorder> recorder_;
  std::unique_ptr<AudioOutput> audio_;
  HeadlessAudioOutput* virtual_audio_ = nullptr;  // the card, when headless
  std::unique_ptr<MidiSynth> midi_;
  std::unique_ptr<TQuorvex> sequencer_;
  std::unique_ptr<TSndManager> sound_;
  double next_sound_tick_ms_ = 0;
  MessageHandler log_before_sound_;  // the log's handler before the sound's pump
  std::unique_ptr<Clock> profile_clock_;
  std::unique_ptr<TTimeAnalyzer> profile_;
  std::unique_ptr<FontService> fonts_;
  // The game's drawing state: the kernel's and the page's patterns, the
  // frame's sprites, the font.
  ScreenState screen_;
  std::unique_ptr<TKernel> kernel_;
  std::unique_ptr<KernelFrameHost> host_;
  std::unique_ptr<TPrjManager> manager_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<KernelMouseHost> mouse_host_;
  std::unique_ptr<MouseHandler> mouse_;
  double start_ms_ = 0;
  long passes_ = 0;
  int screenshots_ = 0;
};

// zarvo [OPTIONS] [PROJECT_DIR | PAGE.cmml]
int RunPlayer(const std::vector<std::string>& args);

}  // namespace zarvo::app
