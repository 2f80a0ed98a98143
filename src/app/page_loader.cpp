#include "app/page_loader.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/source_file.h"
#include "kernel/pattern_resources.h"
#include "platform/host_files.h"
#include "platform/time_sections.h"
#include "platform/text_encoding.h"
#include "res/page_folder.h"
#include "res/res_error.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "res/resource_services.h"
#include "vm/object/rtti.h"

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;

// The time analyser's sections of a page load.
constexpr std::int32_t kSectionPageLoad = 65;
constexpr std::int32_t kSectionPageLink = 61;
constexpr std::int32_t kSectionPageClasses = 62;
constexpr std::int32_t kSectionPagePatterns = 63;

std::string SystemPathOfHost(const fs::path& host) {
  std::error_code ec;
  return SystemPathFromHost(fs::absolute(host, ec).lexically_normal().string());
}

// The value of the project parameter "mainPage" in a project document's
// text, if it has one.  (The project loader proper reads the whole document.)
std::optional<std::string> MainPageName(const std::string& text) {
  const std::string key = "name=\"mainPage\"";
  size_t at = text.find(key);
  if (at == std::string::npos) return std::nullopt;
  size_t tag_end = text.find('>', at);
  size_t value = text.find("value=\"", at);
  if (value == std::string::npos || value > tag_end) return std::nullopt;
  value += 7;
  size_t end = text.find('"', value);
  if (end == std::string::npos || end == value) return std::nullopt;
  return text.substr(value, end - value);
}

// The folder's entry whose name matches `name` ignoring ASCII letter case
// (game files come from a system where case did not matter).
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& name) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return s;
  };
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindPageFile(const std::string& host_target) {
  std::error_code ec;
  const fs::path target(host_target);
  if (!fs::exists(target, ec)) {
    // A mistyped command name ends up here too.
    Complain("zarvo: %s: no such project folder, page file or command (try 'zarvo --help')",
             host_target.c_str());
    return std::nullopt;
  }
  if (!fs::is_directory(target, ec)) return host_target;

  if (auto project = FindIgnoringCase(target, "default.zarvoprj")) {
    std::string text;
    try {
      text = ReadWholeFile(SystemPathOfHost(*project));
    } catch (const std::exception&) {
      // An unreadable project document leaves the folder's pages to choose from.
    }
    if (auto main = MainPageName(text)) {
      if (auto page = FindIgnoringCase(target, Cp932ToUtf8(*main) + ".cmml")) return page->string();
    }
  }
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(target, ec)) {
    if (entry.path().extension() == ".cmml" && entry.is_regular_file(ec)) pages.push_back(entry.path());
  }
  if (pages.empty()) {
    Complain("zarvo: %s: the folder has no page (*.cmml) to play", host_target.c_str());
    return std::nullopt;
  }
  return std::min_element(pages.begin(), pages.end())->string();
}

TRTTI* LoadPage(const std::string& host_page) {
  TimeSection whole(kSectionPageLoad);
  const std::string page = SystemPathOfHost(host_page);
  const std::string folder = SystemPathOfHost(fs::path(host_page).parent_path());
  SetBaseDirectory(folder);
  SetPageFolder(folder);

  TResource* usr = nullptr;
  {
    TimeSection linking(kSectionPageLink);
    std::unique_ptr<TResource> document = LoadResourceFile(page);
    auto* list = dynamic_cast<TResourceList*>(document.get());
    if (!list) throw EResError(page + Utf8ToCp932(": ページ(resourcelist \"usr\")ではありません"));
    document.release();
    if (!AttachResource("usr", std::unique_ptr<TResourceList>(list))) {
      throw EResError(page + Utf8ToCp932(": ページを読み込めません"));
    }
    usr = RootResource()->Lookup("usr");
  }
  {
    TimeSection classes(kSectionPageClasses);
    usr->InitializeAll();
  }
  {
    // The kernel's images, then the page's; a file that is no picture
    // fails the load with a message naming it.
    TimeSection patterns(kSectionPagePatterns);
    LoadPagePatterns(*RootResource());
  }

  TResource* classes = usr->Lookup("classes");
  if (!classes) return nullptr;
  std::unique_ptr<TIterator> it = classes->GetIterator();
  while (it && it->HasNext()) {
    if (auto* cls = dynamic_cast<TRTTI*>(it->Next())) return cls;
  }
  return nullptr;
}

}  // namespace zarvo::app
