#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class TResource;
struct NativeTable;
struct ScreenState;
class ScriptElements;

// A boot that could not finish: what() is the reason (CP932).
class EBootError : public std::runtime_error {
 public:
  explicit EBootError(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

// The kernel document's path, relative to the system directory.
inline constexpr std::string_view kKernelResourcePath = "kernel\\resource.zarvores";

// Lets go of every script value the tree holds and destroys every object,
// in an order that never releases an object twice: the globals first, then
// what nothing refers to any more, then the rest (cycles) as one group.  Before classes leave the
// tree (the kernel's end, a project closing).
void ReleaseAllValues(TResource& root);

// The booted kernel: the resource tree read from the system directory's
// kernel document, its classes compiled (or loaded from their cache) and
// their natives bound, the machine's core-class references set.  There is
// one machine per process, so there is at most one kernel at a time; its
// end returns the machine to a fresh state, so another can boot after it.
class TKernel {
 public:
  // Boots from the system directory (a system path).  Every step is
  // logged.  Throws EBootError when the kernel document cannot be read or
  // lacks a class whose natives exist.  Every table of natives is bound,
  // those of `hosted` with their hosts, the drawing natives with the
  // screen (the kernel's own when none is given), the others with none.
  // The kernel's pattern images go into the screen's list.
  explicit TKernel(std::string_view system_directory, std::span<const NativeTable> hosted = {},
                   ScreenState* screen = nullptr);
  ~TKernel();
  TKernel(const TKernel&) = delete;
  TKernel& operator=(const TKernel&) = delete;

  TResource& Root() { return *root_; }
  ScreenState& Screen() { return *screen_; }
  // The elements scripts hold as CMML objects while the kernel runs.
  ScriptElements& Elements() { return *elements_; }
  // The number computed from the bytes of every file the kernel was read
  // from (its document, class sources and images): a changed kernel has
  // another.  Computed once, when first asked for (reading every kernel
  // file would cost each boot, and most runs never ask), over what the
  // kernel document made, whatever a project added since.
  std::uint32_t KernelId();

  // Binds a table's routines again, with its host: the player hands in a
  // subsystem that starts after the boot, and takes it back (a null host)
  // before it ends.
  void Bind(const NativeTable& table);

 private:
  void Load(std::string_view system_directory, std::span<const NativeTable> hosted);
  void BindNatives(std::span<const NativeTable> hosted);
  void Shutdown();

  std::unique_ptr<ScreenState> own_screen_;  // when the player gave none
  std::unique_ptr<ScriptElements> elements_;
  ScreenState* screen_;
  std::unique_ptr<TResource> root_;
  // The root's entries the kernel document made.
  std::vector<std::string> kernel_parts_;
  std::optional<std::uint32_t> kernel_id_;
};

}  // namespace zarvo
