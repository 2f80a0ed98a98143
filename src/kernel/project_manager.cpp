#include "kernel/project_manager.h"

#include <algorithm>

#include "kernel/application_id.h"
#include "vm/natives/random_generator.h"
#include "kernel/custom_resource.h"
#include "kernel/kernel_boot.h"
#include "kernel/pattern_resources.h"
#include "platform/cp932_text.h"
#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "res/alias.h"
#include "res/page_folder.h"
#include "res/sandbox.h"
#include "res/param.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "res/sgml.h"
#include "runtime/source_text.h"
#include "screen/run_flags.h"
#include "vm/exec/collector.h"
#include "vm/exec/process.h"
#include "vm/object/instance_pool.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

// The time analyser's sections of a project and a page load.
constexpr std::int32_t kSectionStopAll = 1;
constexpr std::int32_t kSectionRemovePage = 60;
constexpr std::int32_t kSectionLinkPage = 61;
constexpr std::int32_t kSectionPageClasses = 62;
constexpr std::int32_t kSectionPatterns = 63;
constexpr std::int32_t kSectionPageLoad = 65;

constexpr std::string_view kProjectFileName = "default.zarvoprj";
constexpr std::string_view kPageExtension = ".cmml";
constexpr std::string_view kPagePrefix = "$page_";
constexpr std::string_view kSavedVersion = "1090";
constexpr std::size_t kMaxRecentPages = 9;

// What a folder without a project file is given, in memory: no pages yet.
constexpr std::string_view kEmptyProject =
    "<resourcelist name=\"project\">\r\n <resourcelist name=\"pages\">\r\n </resourcelist>\r\n</resourcelist>\r\n";

TResource* FromRoot(std::string_view path) {
  TResource* root = RootResource();
  return root ? root->Lookup(path) : nullptr;
}

// Leaves the base directory as it was when the scope ends.
class BaseDirectoryScope {
 public:
  explicit BaseDirectoryScope(std::string folder) : saved_(BaseDirectory()) { SetBaseDirectory(std::move(folder)); }
  ~BaseDirectoryScope() { SetBaseDirectory(saved_); }
  BaseDirectoryScope(const BaseDirectoryScope&) = delete;
  BaseDirectoryScope& operator=(const BaseDirectoryScope&) = delete;

 private:
  std::string saved_;
};

// Classes of a page are kept out of the table of short names while the page
// links, whatever happens.
class AliasesOff {
 public:
  AliasesOff() { Aliases().SetRegistrationEnabled(false); }
  ~AliasesOff() { Aliases().SetRegistrationEnabled(true); }
  AliasesOff(const AliasesOff&) = delete;
  AliasesOff& operator=(const AliasesOff&) = delete;
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && LowerCaseCp932(text.substr(text.size() - end.size())) == LowerCaseCp932(end);
}

std::string FileNameOf(std::string_view path) {
  const std::string folder = ParentFolder(path);
  std::string_view name = path.substr(std::min(path.size(), folder.size() + (folder.empty() ? 0 : 1)));
  return std::string(name);
}

bool IsPageEntry(const TResource& resource) {
  auto* custom = dynamic_cast<const TCustomResource*>(&resource);
  return custom && LowerCaseCp932(custom->Tag()) == "page";
}

// A "globalvalue" entry of that name with an empty value, unless the list
// has one.
void EnsureGlobalEntry(TResourceList& list, std::string_view name) {
  if (list.FindChild(name)) return;
  TSGML element;
  element.SetTagName("globalvalue");
  element.SetAttr("name", name);
  if (std::unique_ptr<TResource> global = BuildResource(element)) list.AddChild(std::move(global));
}

// Classes that did not compile leave the project's class list, so the next
// page (or this one, mended) starts from its own sources instead of failing
// on them for good.
void DropFailedClasses(TResourceList& classes) {
  for (int i = classes.ChildCount() - 1; i >= 0; --i) {
    auto* cls = dynamic_cast<TRTTI*>(classes.Child(i));
    if (cls && !cls->compiled) classes.RemoveChild(cls);
  }
}

}  // namespace

TPrjManager::TPrjManager(RunFlags& flags, TGameHost& host, ScreenState& screen)
    : flags_(flags), host_(host), screen_(screen) {
  cookies_.Load(ResolvePath("Kernel\\Cookies.ini", SystemDirectory()));
  // Digit 0 first; only pages that are still there.
  for (int i = 0; i <= 9 && recent_pages_.size() < kMaxRecentPages; ++i) {
    const std::string page = cookies_.Get("RecentPage" + std::to_string(i));
    if (page.empty()) continue;
    const std::string path = ResolvePath(page, SystemDirectory());
    if (FileExists(path)) recent_pages_.push_back(path);
  }
}

TPrjManager::~TPrjManager() {
  // The project and the page stay in the tree: the kernel's end lets go of
  // their objects together with its own, in the one safe order.
  try {
    StopGame();
  } catch (const std::exception& e) {
    WriteLog(e.what());
  }
}

void TPrjManager::CloseProject() {
  {
    TimeSection stop(kSectionStopAll);
    StopGame();
    // Objects of the project's classes may be held anywhere (a global, an
    // Array of a kernel class): every object goes before those classes do.
    if (TResource* root = RootResource()) ReleaseAllValues(*root);
  }
  RemoveResource("project");
  project_file_.clear();
  application_id_ = 0;
}

void TPrjManager::OpenProject(std::string_view path) {
  const std::string file = ResolvePath(path, BaseDirectory());
  if (!FileExists(file)) return;
  OpenProjectText(file, nullptr);
}

void TPrjManager::OpenProjectText(const std::string& file, const std::string* text) {
  if (!project_file_.empty()) CloseProject();
  project_file_ = file;
  {
    BaseDirectoryScope folder(ParentFolder(file));
    std::unique_ptr<TResource> project;
    try {
      project = text ? ResourceFromText(*text) : LoadResourceFile(file);
    } catch (const std::exception& e) {
      ShowMessage(file + ": " + e.what());
    }
    auto* list = dynamic_cast<TResourceList*>(project.get());
    if (!list) {
      // What cannot be read stands as an empty project: its pages still play.
      project = ResourceFromText(kEmptyProject);
      list = dynamic_cast<TResourceList*>(project.get());
    }
    list->SetSourcePath(file);
    project.release();
    AttachResource("project", std::unique_ptr<TResourceList>(list));
  }
  application_id_ = ResourceFilesId(*FromRoot("project"), VmRandom());
  if (!FromRoot("project.params")) AttachResource("project.params", std::make_unique<TResourceList>());
  if (GetParam("commentID").empty()) SetParam("commentID", std::to_string(host_.TickMs()));
  SetParam("savedVersion", kSavedVersion);
  // A name the class loader does not know would silently read the sources
  // as CP932: say so while the maker can still see why.
  const std::string encoding = GetParam(kSourceEncodingParam);
  if (!encoding.empty() && !SourceEncodingNamed(encoding)) {
    ShowMessage(file + ": the project parameter " + std::string(kSourceEncodingParam) + " is cp932 or utf-8, not '" +
                encoding + "'; the project's sources are read as CP932");
  }
  host_.ProjectOpened();
}

void TPrjManager::OpenProjectFor(std::string_view page_path) {
  if (!project_file_.empty() && !SamePath(FileNameOf(project_file_), kProjectFileName)) return;
  const std::string file = ResolvePath(kProjectFileName, ParentFolder(ResolvePath(page_path, BaseDirectory())));
  project_just_opened_ = true;
  if (FileExists(file)) {
    OpenProjectText(file, nullptr);
  } else {
    const std::string text(kEmptyProject);
    OpenProjectText(file, &text);
  }
  ScanPages(page_path);
}

void TPrjManager::ScanPages(std::string_view page_path) {
  TResourceList* pages = PageList();
  if (!pages) return;
  // A project without a "pages" list keeps its pages among its other
  // entries: only the pages go, never its parameters or classes.
  const bool own_list = pages != FromRoot("project");
  for (int i = pages->ChildCount() - 1; i >= 0; --i) {
    if (own_list || IsPageEntry(*pages->Child(i))) pages->RemoveChild(pages->Child(i));
  }
  const std::string folder = ParentFolder(project_file_);
  const std::string page = page_path.empty() ? std::string() : ResolvePath(page_path, BaseDirectory());
  for (const std::string& file : ListDirectory(folder)) {
    if (!EndsWithIgnoringCase(file, kPageExtension) || file.size() == kPageExtension.size()) continue;
    if (!FileExists(ResolvePath(file, folder))) continue;
    const std::string stem = file.substr(0, file.size() - kPageExtension.size());
    AddPage(std::string(kPagePrefix) + stem, file);
  }
  // The name the page got, number and all, is the one its global has.
  if (!page.empty()) current_page_name_ = PageNameOf(page);
}

std::string TPrjManager::AddPage(std::string_view name, std::string_view file) {
  TResourceList* pages = PageList();
  if (!pages) return "";
  const std::string unique = UniqueChildName(*pages, name);
  TSGML element;
  element.SetTagName("page");
  element.SetAttr("name", unique);
  element.SetAttr("src", file);
  BaseDirectoryScope folder(ParentFolder(project_file_));
  if (std::unique_ptr<TResource> entry = BuildResource(element)) pages->AddChild(std::move(entry));
  return unique;
}

std::string TPrjManager::GetParam(std::string_view name) const {
  auto* param = dynamic_cast<TfParam*>(FromRoot("project.params." + std::string(name)));
  return param ? param->GetValue() : "";
}

void TPrjManager::SetParam(std::string_view name, std::string_view value) {
  TResource* params = FromRoot("project.params");
  if (!params) return;
  if (auto* param = dynamic_cast<TfParam*>(params->FindChild(name))) {
    param->SetValue(std::string(value));
    return;
  }
  auto param = std::make_unique<TfParam>();
  param->SetName(std::string(name));
  param->SetValue(std::string(value));
  params->AddChild(std::move(param));
}

TResourceList* TPrjManager::PageList() const {
  if (auto* pages = dynamic_cast<TResourceList*>(FromRoot("project.pages"))) return pages;
  return dynamic_cast<TResourceList*>(FromRoot("project"));
}

TResourceList* TPrjManager::ClassList() {
  if (!FromRoot("project.classes")) AttachResource("project.classes", std::make_unique<TResourceList>());
  auto* classes = dynamic_cast<TResourceList*>(FromRoot("project.classes"));
  if (!classes) ShowMessage("TPrjManager.getClassList :: !?");
  return classes;
}

bool TPrjManager::IsOtherProject(std::string_view page_path) const {
  const std::string page = ResolvePath(page_path, BaseDirectory());
  return !SamePath(project_file_, ResolvePath(kProjectFileName, ParentFolder(page)));
}

void TPrjManager::RequestPage(std::string page, bool design) {
  pending_page_ = std::move(page);
  pending_design_ = design;
}

void TPrjManager::ServePendingPage() {
  if (pending_page_.empty()) return;
  // Taken first: a page that fails to open is not asked for again and again.
  const std::string page = std::move(pending_page_);
  pending_page_.clear();
  if (pending_design_) {
    try {
      LoadPage(page);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
      host_.RefreshScreen();
      return;
    }
    DesignPage();
  } else {
    StopGame();
    RunPage(page);
  }
}

void TPrjManager::RememberRecentPage(const std::string& page) {
  std::erase_if(recent_pages_, [&](const std::string& p) { return SamePath(p, page); });
  recent_pages_.insert(recent_pages_.begin(), page);
  if (recent_pages_.size() > kMaxRecentPages) recent_pages_.resize(kMaxRecentPages);
}

std::string TPrjManager::PageNameOf(std::string_view page) const {
  TResourceList* pages = PageList();
  if (!pages) return "";
  // The file itself first: names that differ in letter case only are
  // different files here, though the same page to the paths' rules.
  TResource* same = nullptr;
  for (int i = 0; i < pages->ChildCount(); ++i) {
    TResource* entry = pages->Child(i);
    if (!IsPageEntry(*entry)) continue;
    if (entry->SourcePath() == page) return entry->Name();
    if (!same && SamePath(entry->SourcePath(), page)) same = entry;
  }
  return same ? same->Name() : "";
}

void TPrjManager::InitializePages() {
  TResourceList* pages = PageList();
  if (!pages) return;
  for (int i = 0; i < pages->ChildCount(); ++i) {
    if (!IsPageEntry(*pages->Child(i))) continue;
    try {
      pages->Child(i)->InitializeAll();
    } catch (const std::exception& e) {
      ShowMessage(pages->Child(i)->Name() + ": " + e.what());
    }
  }
}

bool TPrjManager::LoadPage(std::string_view page_path) {
  TimeSection whole(kSectionPageLoad);
  host_.ShowBusy();
  const std::string page = ResolvePath(page_path, BaseDirectory());
  if (std::optional<std::string> refusal = PageRefusal(page)) {
    ShowMessage(*refusal);
    flags_.no_page_running = true;
    return false;
  }
  if (!FileExists(page)) {
    ShowMessage(MessageText(Msg::kNoSuchPage, {page}));
    flags_.no_page_running = true;
    return false;
  }
  RememberRecentPage(page);
  cookies_.Set("AutoLoadPage", page);
  current_page_path_ = page;
  const std::string folder = ParentFolder(page);
  SetBaseDirectory(folder);
  SetPageFolder(folder);
  WriteLog("Loading Page " + page);

  if (project_just_opened_) {
    // Opened for this very page.
  } else if (IsOtherProject(page)) {
    OpenProjectFor(page);
  } else {
    StopGame();
  }
  current_page_name_ = PageNameOf(page);
  classes_ready_ = false;
  flags_.no_page_running = true;

  {
    AliasesOff aliases_off;
    {
      TimeSection remove(kSectionRemovePage);
      if (TResource* usr = FromRoot("usr")) usr->ReleaseValues();
      RemoveResource("usr");
    }
    TimeSection link(kSectionLinkPage);
    TResource* usr = CreateResource(page, "usr", ResourceKind::kLinkedFile);
    if (!dynamic_cast<TResourceList*>(usr)) {
      RemoveResource("usr");
      throw EFileError(MessageText(Msg::kNotAPage, {page}));
    }
  }
  TResourceList* classes = ClassList();
  if (auto* page_classes = dynamic_cast<TResourceList*>(FromRoot("usr.classes")); page_classes && classes) {
    MergeMissing(*classes, *page_classes);
  }
  if (classes) {
    TimeSection compile(kSectionPageClasses);
    try {
      classes->InitializeAll();
    } catch (const std::exception&) {
      DropFailedClasses(*classes);
      throw;
    }
    classes_ready_ = true;
  }

  bool patterns_ready = true;
  {
    TimeSection patterns(kSectionPatterns);
    // The kernel's images first, then the page's; the previous page's go.
    try {
      LoadPagePatterns(*RootResource(), screen_);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
      patterns_ready = false;
    }
  }

  if (!FromRoot("usr.global")) AttachResource("usr.global", std::make_unique<TResourceList>());
  if (auto* globals = dynamic_cast<TResourceList*>(FromRoot("usr.global"))) {
    EnsureGlobalEntry(*globals, "$screenWidth");
    EnsureGlobalEntry(*globals, "$screenHeight");
  }

  if (classes_ready_) {
    flags_.no_page_running = false;
    InitializePages();
    host_.PageReady();
    project_just_opened_ = false;
  }
  return patterns_ready;
}

bool TPrjManager::StartBoot(std::string_view method) {
  auto* boot = dynamic_cast<TRTTI*>(FromRoot("Boot"));
  if (!boot) return false;
  root_ = TProcess::Create(NewInstance(boot), method);
  return true;
}

bool TPrjManager::RunPage(std::string_view page) {
  try {
    LoadPage(page);
    if (!classes_ready_ || !StartBoot("execute")) {
      host_.RefreshScreen();
      return false;
    }
    flags_.design_mode = false;
    flags_.runtime_error_seen = false;
    host_.RefreshScreen();
    return true;
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    host_.RefreshScreen();
    return false;
  }
}

bool TPrjManager::DesignPage() {
  try {
    StopGame();
    if (!StartBoot("design")) return false;
    flags_.design_mode = true;
    host_.RefreshScreen();
    return true;
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    host_.RefreshScreen();
    return false;
  }
}

void TPrjManager::StopGame() {
  host_.ClearSprites();
  root_.reset();
  // The old page's scheduler list goes with its game: nothing of it runs again.
  if (Value* appeared = GlobalValueCell("$_appeared")) SetNull(appeared);
  host_.StopSound();
  if (TResource* root = RootResource()) Collect(root, nullptr);
}

std::optional<std::string> TPrjManager::StartPageOfFolder(std::string_view folder) {
  const std::string project = ResolvePath(kProjectFileName, ResolvePath(folder, BaseDirectory()));
  OpenProjectFor(project);
  TResourceList* pages = PageList();
  const std::string main = GetParam("mainPage");
  std::string start;
  if (pages) {
    // The parameter names a page as its global does, or by its file's stem.
    TResource* named = main.empty() ? nullptr : pages->FindChild(main);
    if (!named && !main.empty()) named = pages->FindChild(std::string(kPagePrefix) + main);
    if (named && IsPageEntry(*named)) start = named->SourcePath();
    for (int i = 0; start.empty() && i < pages->ChildCount(); ++i) {
      if (IsPageEntry(*pages->Child(i))) start = pages->Child(i)->SourcePath();
    }
    // A misspelt name would otherwise play another page without a word.
    if (!main.empty() && !(named && IsPageEntry(*named)) && !start.empty()) {
      ShowMessage(HostPath(project) + ": mainPage \"" + main + "\" names no page of the project; playing " +
                  FileNameOf(start) + " instead");
    }
  }
  if (start.empty()) return std::nullopt;
  return start;
}

std::string TPrjManager::StartPageOfSystem() {
  const std::string usr = ResolvePath("Usr", SystemDirectory());
  std::string start = cookies_.Get("AutoLoadPage");
  if (start.empty()) start = "index.cmml";
  start = ResolvePath(start, usr);
  if (std::optional<std::string> page = StartPageOfFolder(usr)) start = *page;
  return start;
}

namespace {

// The manager the table was bound with; null when there is none.
TPrjManager* Manager(const NativeCall& call) { return call.Host<TPrjManager>(); }

// Page._n_open(page file): that page opens at the end of this frame, in the
// mode the system is in.
void OpenPage(NativeCall& call) {
  TPrjManager* manager = Manager(call);
  if (!manager) return;
  manager->RequestPage(ToText(call.Arg(1)), manager->Flags().design_mode);
}

void CurrentPageName(NativeCall& call) {
  TPrjManager* manager = Manager(call);
  SetObject(call.result, MakeString(manager ? manager->CurrentPageName() : ""));
}

void Exit(NativeCall& call) {
  SetNull(call.result);
  if (TPrjManager* manager = Manager(call)) manager->Host().CloseWindow();
}

// There is no editor program on this system unless one was put in the
// system folder; then the game ends for it as it did.
void OpenIde(NativeCall& call) {
  SetNull(call.result);
  TPrjManager* manager = Manager(call);
  if (!manager || !FileExists(ResolvePath("Zarvo.exe", SystemDirectory()))) return;
  manager->Host().CloseWindow();
}

constexpr NativeBinding kNatives[] = {
    {"classes.customres.Page", "_n_open", OpenPage, 1},
    {"classes.sys.ProjectManager", "_n_currentPageName", CurrentPageName},
    {"classes.sys.System", "_n_exit", Exit},
    {"classes.sys.System", "_n_openIDE", OpenIde},
};

}  // namespace

std::span<const NativeBinding> ProjectNatives() { return kNatives; }

}  // namespace zarvo
