#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/cookies.h"
#include "vm/natives/native_binding.h"

namespace zarvo {

class TProcess;
class TResourceList;
struct RunFlags;
struct ScreenState;

// What the project manager asks of the player around it.
class TGameHost {
 public:
  virtual ~TGameHost() = default;
  // Milliseconds since the start (the clock the game runs on).
  virtual std::uint32_t TickMs() = 0;
  // A page load starts: the window may show that it is busy.
  virtual void ShowBusy() {}
  // The game stops: nothing of it is drawn or heard any more.
  virtual void ClearSprites() {}
  virtual void StopSound() {}
  // Something changed that the screen should show now.
  virtual void RefreshScreen() {}
  // A page has loaded and compiled: input, screen and tools start afresh.
  virtual void PageReady() {}
  // A project was opened: its parameters (title, version) may be shown.
  virtual void ProjectOpened() {}
  // System.exit(): the window closes, which ends the program.
  virtual void CloseWindow() {}
};

// The open project and its pages.  The project file is linked into the
// resource tree as "project", the current page file as "usr"; loading a
// page replaces "usr", compiles the classes it brings, and starts the root
// process on a new Boot object ("execute" plays it, "design" lays it out).
// Playing never writes a file: what opening a project changes (commentID,
// savedVersion, a project file made for a folder without one) lives in the
// tree only.
class TPrjManager {
 public:
  // The cookies are read from the system directory's Kernel\Cookies.ini.
  TPrjManager(RunFlags& flags, TGameHost& host, ScreenState& screen);
  // Ends the game and takes the project and the page out of the tree.
  ~TPrjManager();
  TPrjManager(const TPrjManager&) = delete;
  TPrjManager& operator=(const TPrjManager&) = delete;

  // Opens the project file (resolved against the base directory); a file
  // that does not exist is ignored.  One that cannot be read is shown and
  // an empty project stands in, so its pages still play.
  void OpenProject(std::string_view path);
  // Opens the project of the page's folder (its default.zarvoprj, an empty
  // one when the folder has none) and lists the folder's pages.
  void OpenProjectFor(std::string_view page_path);
  // Lists the *.cmml files of the project's folder as its pages, as
  // "$page_" + the file name's stem, made unique; the page at `page_path`
  // becomes the current one.
  void ScanPages(std::string_view page_path);
  // Adds a "page" entry; answers the name it got.
  std::string AddPage(std::string_view name, std::string_view file);
  std::string GetParam(std::string_view name) const;
  void SetParam(std::string_view name, std::string_view value);
  // "project.pages", or "project" itself when it has no such list; null
  // without a project.
  TResourceList* PageList() const;
  // "project.classes", made when missing.
  TResourceList* ClassList();
  // True when the open project is not the default.zarvoprj of the page's folder.
  bool IsOtherProject(std::string_view page_path) const;

  // A page to open at the end of this frame.
  void RequestPage(std::string page, bool design);
  // Opens the page asked for, if any (the frame loop calls it every pass).
  void ServePendingPage();
  bool HasPendingPage() const { return !pending_page_.empty(); }

  // Loads the page: answers false when the page is missing (shown) or its
  // patterns failed.  Errors of reading or compiling propagate.
  bool LoadPage(std::string_view page);
  // Loads the page and starts Boot.execute on it; answers whether the game
  // runs.  Errors are shown, not thrown.
  bool RunPage(std::string_view page);
  // Starts Boot.design on the loaded page.
  bool DesignPage();
  // Ends the running game: its root process, its sprites, its sound.
  void StopGame();

  // The page a play run starts with.  A folder given on the command line
  // plays its project's "mainPage", else its first page; without one the
  // system directory's Usr project is played by the same rule, and without
  // either the page of the cookie AutoLoadPage (else index.cmml) in Usr.
  // Nothing (shown) when the folder has no page.
  std::optional<std::string> StartPageOfFolder(std::string_view folder);
  std::string StartPageOfSystem();

  TProcess* RootProcess() const { return root_.get(); }
  const std::string& ProjectFile() const { return project_file_; }
  const std::string& CurrentPageName() const { return current_page_name_; }
  const std::string& CurrentPagePath() const { return current_page_path_; }
  bool ClassesReady() const { return classes_ready_; }
  // The number computed from the bytes of the open project's files (the
  // project file and every file its entries name): two copies of a game
  // have the same one.  0 without a project.
  std::uint32_t ApplicationId() const { return application_id_; }
  const std::vector<std::string>& RecentPages() const { return recent_pages_; }
  TCookies& Cookies() { return cookies_; }
  RunFlags& Flags() { return flags_; }
  TGameHost& Host() { return host_; }

 private:
  void OpenProjectText(const std::string& path, const std::string* text);
  void CloseProject();
  void RememberRecentPage(const std::string& page);
  bool StartBoot(std::string_view method);
  // The page entry's name whose file is `page`, or "".
  std::string PageNameOf(std::string_view page) const;
  // Makes each page's global ($page_NAME) hold its page object again.
  void InitializePages();

  RunFlags& flags_;
  TGameHost& host_;
  ScreenState& screen_;  // whose pattern list holds the page's images
  std::string project_file_;
  std::string current_page_name_;
  std::string current_page_path_;
  std::string pending_page_;
  bool pending_design_ = false;
  bool project_just_opened_ = false;
  bool classes_ready_ = false;
  std::uint32_t application_id_ = 0;
  TCookies cookies_;
  std::vector<std::string> recent_pages_;
  std::unique_ptr<TProcess> root_;
};

// Page._n_open, ProjectManager._n_currentPageName, System._n_exit,
// System._n_openIDE, bound with the manager they act on; without one they
// do nothing (and the page's name is empty).
std::span<const NativeBinding> ProjectNatives();
inline NativeTable ProjectNativesOf(TPrjManager* manager) { return {ProjectNatives(), manager}; }

}  // namespace zarvo
