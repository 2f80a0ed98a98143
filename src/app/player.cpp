#include "app/player.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/kernel_frame_host.h"
#include "app/kernel_mouse_host.h"
#include "app/sound_card.h"
#include "app/source_file.h"
#include "app/stderr_warnings.h"
#include "app/system_folder.h"
#include "kernel/input_natives.h"
#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "kernel/sound_natives.h"
#include "kernel/window_natives.h"
#include "platform/cache_folder.h"
#include "platform/clock.h"
#include "platform/font_service.h"
#include "platform/game_window.h"
#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/input_state.h"
#include "platform/interrupt_signals.h"
#include "platform/messages.h"
#include "platform/midi_synth.h"
#include "platform/platform_error.h"
#include "platform/scripted_input.h"
#include "platform/scripted_input_state.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"
#include "platform/wav_recorder.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "screen/frame_loop.h"
#include "screen/input_devices.h"
#include "screen/mouse_handler.h"
#include "screen/screen_state.h"
#include "sound/quorvex.h"
#include "sound/sound_manager.h"
#include "tools/time_analyzer.h"
#include "vm/object/global_value.h"
#include "vm/object/value.h"

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultCaption = "Zarvo System";

std::string SystemPathOf(const fs::path& host) {
  std::error_code ec;
  return SystemPathFromHost(fs::absolute(host, ec).lexically_normal().string());
}

// Whether a file can be written at the path; a file that was not there is
// not left behind.  Asked before the game runs, so a run of many frames is
// not lost to a typing error in the path.
bool CanWrite(const std::string& host_path, std::string& reason) {
  std::error_code ec;
  // An output never goes through a link: the probe below would create the
  // file it points at (anywhere), and the output would then replace the
  // link itself.
  if (fs::is_symlink(fs::symlink_status(host_path, ec))) {
    reason = "is a symbolic link";
    return false;
  }
  const bool existed = fs::exists(host_path, ec);
  if (fs::is_directory(host_path, ec)) {
    reason = "is a folder";
    return false;
  }
  // The output replaces a file; a pipe would hold the probe below until
  // something reads it, and a device is no file to replace.
  if (existed && !fs::is_regular_file(host_path, ec)) {
    reason = "is a pipe or a device, not a file";
    return false;
  }
  errno = 0;
  { std::ofstream probe(host_path, std::ios::app | std::ios::binary);
    if (!probe) {
      reason = errno ? std::strerror(errno) : "cannot be opened";
      return false;
    }
  }
  if (!existed) fs::remove(host_path, ec);
  return true;
}

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

Player::~Player() {
  // The root process and the page's objects go before the kernel that
  // holds their classes.
  mouse_.reset();
  mouse_host_.reset();
  loop_.reset();
  // Scripts that run while the manager ends (its page's destructors) find
  // no manager.
  if (kernel_) kernel_->Bind(ProjectNativesOf(nullptr));
  manager_.reset();
  host_.reset();
  kernel_.reset();
  fonts_.reset();
  FinishSound();
  if (profile_) SetTimeSections(nullptr);
  SetMessageHandler(nullptr);
}

int Player::Run() {
  SourceEncodingOption() = options_.source_encoding;
  // Ctrl-C and SIGTERM end the run at the next pass, as closing the window
  // would: the screenshot and the recording are written, the output kept.
  CatchInterruptSignals();
  EvaluationLimit().stopRequested = [] { return PendingInterruptSignal() != 0; };
  StderrWarnings warnings(options_.log);
  TCompileReporter* old_reporter = SetCompileReporter(&warnings);
  MessageHandler old_log;
  if (options_.log) {
    old_log = SetLogHandler([](std::string_view line) { Complain("%s", Cp932ToUtf8(line).c_str()); });
  }
  bool started = StartUp();
  if (started) Loop();
  // A screenshot asked for and not written is a failed run, as a recording is.
  if (started && !options_.screenshot.empty() && !SaveScreenshot(options_.screenshot, false)) started = false;
  if (!FinishSound()) started = false;
  if (profile_) {
    std::fflush(stdout);
    std::fputs(Cp932ToUtf8(FormatTimeTable(profile_->Report())).c_str(), stderr);
  }
  std::fflush(stdout);
  if (options_.log) SetLogHandler(old_log);
  EvaluationLimit().stopRequested = nullptr;
  SetCompileReporter(old_reporter);
  if (int signal = PendingInterruptSignal()) return InterruptExitStatus(signal);
  return started ? 0 : kNothingDone;
}

bool Player::StartUp() {
  // Everything a typing error in the command line can spoil is checked
  // before a window opens.
  std::optional<std::vector<ScriptedEvent>> events;
  if (!options_.input.empty()) {
    try {
      events = LoadScriptedInput(options_.input);
    } catch (const std::exception& e) {
      Complain("%s", e.what());
      return false;
    }
  }
  for (auto [option, path] : {std::pair{"--screenshot", &options_.screenshot},
                               std::pair{"--record-audio", &options_.record_audio}}) {
    std::string reason;
    if (!path->empty() && !CanWrite(*path, reason)) {
      Complain("zarvo: %s %s: %s", option, path->c_str(), reason.c_str());
      return false;
    }
  }
  const std::string system_host = SystemFolderFor(options_.system);
  const std::string system_dir = SystemPathOf(system_host);
  if (!FileExists(ResolvePath(kKernelResourcePath, system_dir))) {
    Complain("zarvo: %s is no system folder: Kernel/resource.zarvores is missing", system_host.c_str());
    return false;
  }
  // A typing error in the target is reported before a window opens.
  if (!options_.target.empty()) {
    std::error_code ec;
    const fs::file_status target = fs::status(options_.target, ec);
    if (!fs::exists(target) && (!ec || ec == std::errc::no_such_file_or_directory)) {
      Complain("zarvo: %s: no such project folder, page file or command (try 'zarvo --help')",
               options_.target.c_str());
      return false;
    }
    if (ec) {  // a link that loops, a folder that may not be entered
      Complain("zarvo: %s: cannot be read: %s", options_.target.c_str(), ec.message().c_str());
      return false;
    }
  }

  WindowOptions window_options;
  window_options.cp932_caption = kDefaultCaption;
  window_options.scale = WindowOptions::kFitDisplay;
  if (options_.headless) {
    window_ = OpenHeadlessWindow(window_options);
    auto clock = std::make_unique<VirtualClock>();
    virtual_clock_ = clock.get();
    clock_ = std::move(clock);
  } else {
    try {
      window_ = OpenSdlWindow(window_options);
    } catch (const EPlatformError& e) {
      Complain("zarvo: %s", e.what());
      return false;
    }
    clock_ = OpenSteadyClock();
  }
  // In a window the scripted events mix with the real devices (a demo can
  // play itself while the player still reacts to the keyboard).
  input_ = options_.headless ? OpenNoInput() : OpenSdlInput(*window_);
  if (events) {
    auto scripted = std::make_unique<ScriptedInputState>(std::move(*events), std::move(input_));
    scripted_ = scripted.get();
    input_ = std::move(scripted);
  }
  devices_ = std::make_unique<InputDevices>(*input_);
  script_window_.window = window_.get();
  GameWindow* window = window_.get();
  SetMessageHandler([this, window](std::string_view text) {
    if (host_) host_->ShowBusy(true);
    window->ShowMessageBox(text);
  });
  if (options_.profile) {
    // Real time even when headless: the profile is about what the work
    // costs, which the virtual clock does not see.
    profile_clock_ = OpenSteadyClock();
    Clock* clock = profile_clock_.get();
    profile_ = std::make_unique<TTimeAnalyzer>([clock] { return clock->TickMs(); });
    SetTimeSections(profile_.get());
    profile_->Reset();
  }

  // In a window, opened while the kernel boots (most games measure text in
  // their first frame); headless, with the first text, so that a run
  // without text loads no font library.  A machine without fonts still
  // plays, its games show no text.
  fonts_ = std::make_unique<FontService>();
  fonts_->ReportFailureTo([](const std::string& why) { Complain("zarvo: %s", why.c_str()); });
  if (const std::string cache = CacheFolder(system_host); !cache.empty()) {
    fonts_->KeepDefaultFaceIn(cache + "/font-face");
  }
  if (!options_.headless) fonts_->OpenInBackground();
  screen_.fonts = fonts_.get();
  screen_.flags = &flags_;
  StartSound(system_dir);

  flags_.booting = true;
  try {
    const NativeTable hosted[] = {SoundNativesOf(sound_.get()), InputNativesOf(devices_.get()),
                                  WindowNativesOf(&script_window_)};
    kernel_ = std::make_unique<TKernel>(system_dir, hosted, &screen_);
  } catch (const EBootError& e) {
    Complain("zarvo: the kernel did not boot: %s", Cp932ToUtf8(e.what()).c_str());
    return false;
  }
  WriteScreenSize();
  // Scripts read the edit mode; start-up always sets the character mode.
  RunStatement("$_emChar=1; $_editMode=$_emChar;");
  host_ = std::make_unique<KernelFrameHost>(*window_, *clock_, !options_.headless, screen_);
  host_->SetSequencer(sequencer_.get());
  host_->SetSound(sound_.get());
  manager_ = std::make_unique<TPrjManager>(flags_, *host_, screen_);
  host_->SetProjectManager(manager_.get());
  kernel_->Bind(ProjectNativesOf(manager_.get()));
  if (!StartPage()) return false;
  flags_.booting = false;
  flags_.booted = true;

  window_->Show();
  start_ms_ = clock_->NowMs();
  next_sound_tick_ms_ = start_ms_ + sequencer_->Interval();
  loop_ = std::make_unique<FrameLoop>(*host_, flags_, *clock_);
  mouse_host_ = std::make_unique<KernelMouseHost>(*loop_, *host_, *clock_,
                                                  [this](int x, int y) { return screen_.OwnersAt(x, y); });
  mouse_ = std::make_unique<MouseHandler>(*mouse_host_, flags_);
  return true;
}

bool Player::StartPage() {
  std::string page;
  if (options_.target.empty()) {
    page = manager_->StartPageOfSystem();
  } else if (std::error_code ec; fs::is_directory(options_.target, ec)) {
    std::optional<std::string> found = manager_->StartPageOfFolder(SystemPathOf(options_.target));
    if (!found) {
      Complain("zarvo: %s: the folder has no page (*.cmml) to play", options_.target.c_str());
      return false;
    }
    page = *found;
  } else {
    page = SystemPathOf(options_.target);
  }
  if (!manager_->RunPage(page)) {
    Complain("zarvo: %s: the page did not start", Cp932ToUtf8(HostPath(page)).c_str());
    return false;
  }
  return true;
}

void Player::StartSound(const std::string& system_dir) {
  if (!options_.record_audio.empty()) {
    try {
      recorder_ = std::make_unique<WavRecorder>(SystemPathOf(options_.record_audio));
    } catch (const EFileError& e) {
      Complain("zarvo: --record-audio %s: %s", options_.record_audio.c_str(), Cp932ToUtf8(e.what()).c_str());
    }
  }
  SoundCard card = OpenSoundCard(options_.headless, recorder_.get());
  audio_ = std::move(card.output);
  virtual_audio_ = card.virtual_card;
  // The same synthesizer headless and in a window, so a recording of a
  // headless run holds the music a player hears.
  midi_ = FileExists(SystemPathFromHost(kGeneralMidiSoundfont)) ? OpenFluidMidiSynth(kGeneralMidiSoundfont)
                                                                : OpenSilentMidiSynth();
  sequencer_ = std::make_unique<TQuorvex>(*audio_);
  sequencer_->Synth().SetProgramFolder(system_dir);
  LoadSystemTones(*sequencer_, system_dir, "zarvo");
  sound_ = std::make_unique<TSndManager>(*sequencer_, *midi_);
  // Long work (the boot, loading a page) writes to the log as it goes; the
  // music keeps playing meanwhile.
  log_before_sound_ = SetLogHandler(nullptr);
  SetLogHandler([this, pass_on = log_before_sound_](std::string_view line) {
    if (pass_on) pass_on(line);
    sequencer_->Tick();
  });
}

void Player::RunSoundTimer() {
  const double now = clock_->NowMs();
  if (now < next_sound_tick_ms_) return;
  sequencer_->Tick();
  // A late timer does not make up for the ticks it missed.
  next_sound_tick_ms_ = std::max(next_sound_tick_ms_ + sequencer_->Interval(), now);
}

bool Player::FinishSound() {
  if (!sequencer_ && !recorder_) return true;
  if (sequencer_) SetLogHandler(log_before_sound_);
  // Scripts that still run (the kernel ends after the sound when the
  // player stops) find no sound manager.
  if (kernel_) kernel_->Bind(SoundNativesOf(nullptr));
  if (host_) host_->SetSound(nullptr);
  sound_.reset();
  sequencer_.reset();
  midi_.reset();
  audio_.reset();
  virtual_audio_ = nullptr;
  bool recorded = true;
  if (recorder_ && !recorder_->Finish()) {
    Complain("zarvo: --record-audio %s: %s", options_.record_audio.c_str(), recorder_->Failure().c_str());
    recorded = false;
  }
  recorder_.reset();
  return recorded;
}

std::string Player::NextScreenshotName() {
  // Never over a picture an earlier run saved.
  std::error_code ec;
  std::string name;
  do {
    name = "zarvo-screenshot-" + std::to_string(++screenshots_) + ".png";
  } while (fs::exists(name, ec));
  return name;
}

void Player::WriteScreenSize() {
  SetGlobalInt("$screenWidth", window_->ClientWidth());
  SetGlobalInt("$screenHeight", window_->ClientHeight());
}

long Player::FramesDone() const {
  if (virtual_clock_) return passes_;
  // A window counts the frames that ran; once the game has ended, the time.
  const long elapsed = static_cast<long>((clock_->NowMs() - start_ms_) / FrameLoop::kFrameMs);
  return host_->HasRootProcess() ? static_cast<long>(loop_->FrameCount()) : elapsed;
}

void Player::HandleEvent(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::kActivated:
      host_->ForcePresent();
      break;
    case WindowEvent::Kind::kResized:
      host_->ClientResized();
      host_->ForcePresent();
      if (script_window_.follow) WriteScreenSize();
      break;
    case WindowEvent::Kind::kExposed:
      host_->EnableDrawing();
      break;
    case WindowEvent::Kind::kMouseDown:
      mouse_->Down(event.x, event.y, event.left, event.right);
      break;
    case WindowEvent::Kind::kMouseMove:
      mouse_->Move(event.x, event.y, event.left, event.right);
      break;
    case WindowEvent::Kind::kMouseUp:
      mouse_->Up(event.x, event.y, event.button);
      break;
    case WindowEvent::Kind::kKeyDown:
      if (event.key == 'S' && !event.repeat) {
        // The sound switch, until the player has a menu for it.
        if (sound_) sound_->SetEnabled(!sound_->Enabled());
      } else if (event.key == vk::kF12 && !event.repeat) {
        SaveScreenshot(NextScreenshotName(), true);
      } else if (event.key == vk::kF11 && !event.repeat) {
        window_->SetFullScreen(!window_->FullScreen());
        host_->ForcePresent();
      }
      break;
    default:
      break;
  }
}

void Player::Loop() {
  WindowEvent event;
  for (;;) {
    if (PendingInterruptSignal()) return;
    while (window_->PollEvent(event)) HandleEvent(event);
    if (window_->CloseRequested()) return;
    if (options_.frames > 0 && FramesDone() >= options_.frames) return;

    if (scripted_) {
      for (const WindowEvent& e : scripted_->AdvanceTo(static_cast<int>(FramesDone() + 1))) window_->PostEvent(e);
      while (window_->PollEvent(event)) HandleEvent(event);
      if (window_->CloseRequested()) return;
    }
    if (virtual_clock_) {
      // Every pass sees one frame more: the same run on every machine.
      virtual_clock_->AdvanceFrame();
      virtual_audio_->AdvanceFrame();
      RunSoundTimer();
      ++passes_;
      loop_->Pass();
      // A game that has ended and can get no more input is over.
      if (options_.frames == 0 && !host_->HasRootProcess() && (!scripted_ || scripted_->Finished())) return;
    } else {
      RunSoundTimer();
      loop_->Pass();
      if (loop_->FramesRunLastPass() == 0) {
        // Nothing was due: wait for an event, the next frame or the sound
        // timer instead of spinning a core.
        const double wait = std::min(loop_->NextFrameDueMs(), next_sound_tick_ms_) - clock_->NowMs();
        if (wait > 0 && window_->WaitEvent(event, static_cast<int>(std::ceil(wait)))) HandleEvent(event);
      }
    }
  }
}

bool Player::SaveScreenshot(const std::string& host_path, bool announce) {
  try {
    WriteWholeFile(SystemPathOf(host_path), host_->ScreenPng());
    if (announce) Complain("zarvo: screenshot saved: %s", host_path.c_str());
    return true;
  } catch (const EFileError& e) {
    Complain("zarvo: screenshot %s", Cp932ToUtf8(e.what()).c_str());  // names the file
    return false;
  } catch (const std::exception& e) {
    Complain("zarvo: screenshot %s: %s", host_path.c_str(), Cp932ToUtf8(e.what()).c_str());
    return false;
  }
}

int RunPlayer(const std::vector<std::string>& args) {
  std::optional<PlayerOptions> options = ParsePlayerOptions(args);
  if (!options) return kNothingDone;
  return Player(std::move(*options)).Run();
}

}  // namespace zarvo::app
