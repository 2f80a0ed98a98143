#pragma once

// A kernel booted from a copy of the system folder (so its class cache is
// the suite's own) and a project manager, one of each per test; each test
// has its own project folder to write pages into.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "platform/host_files.h"
#include "res/resource.h"
#include "screen/run_flags.h"
#include "support/temp_folder.h"
#include "vm/object/value.h"

namespace zarvo {

// Its clock moves a second each time it is read; it counts the closes.
class FakeGameHost : public TGameHost {
 public:
  std::uint32_t TickMs() override { return tick += 1000; }
  void CloseWindow() override { ++closes; }
  std::uint32_t tick = 0;
  int closes = 0;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ProjectFixture : public ::testing::Test {
 protected:
  // A suite that wants kernel classes of its own adds them to the copy in
  // its SetUpTestSuite, after this.
  static void SetUpTestSuite() {
    system_ = new TempFolder("zarvo-prj-system");
    std::filesystem::copy(std::filesystem::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", KernelFolder(),
                          std::filesystem::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete system_;
    system_ = nullptr;
  }
  static std::filesystem::path KernelFolder() { return system_->path() / "Kernel"; }
  static std::string SystemFolder() { return SystemPathFromHost(system_->path().string()); }

  void SetUp() override {
    kernel_ = std::make_unique<TKernel>(SystemFolder());
    manager_ = std::make_unique<TPrjManager>(flags_, host_, kernel_->Screen());
    kernel_->Bind(ProjectNativesOf(manager_.get()));
  }
  void TearDown() override {
    kernel_->Bind(ProjectNativesOf(nullptr));
    manager_.reset();
    kernel_.reset();
  }

  void Write(const std::string& rel, const std::string& text) { WriteHostFile(dir() / rel, text); }
  std::string Read(const std::string& rel) { return ReadHostFile(dir() / rel); }
  std::string Path(const std::string& rel) { return SystemPathFromHost((dir() / rel).string()); }
  const std::filesystem::path& dir() const { return project_.path(); }

  // The text of a global's value, "<none>" when there is no such global.
  static std::string Global(std::string_view name) {
    const Value* cell = GlobalValueCell(name);
    return cell ? ToText(*cell) : "<none>";
  }

  static inline TempFolder* system_ = nullptr;
  TempFolder project_{"zarvo-prj"};
  RunFlags flags_;
  FakeGameHost host_;
  std::unique_ptr<TKernel> kernel_;
  std::unique_ptr<TPrjManager> manager_;
};

}  // namespace zarvo
