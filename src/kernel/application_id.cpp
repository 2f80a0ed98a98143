#include "kernel/application_id.h"

#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/messages.h"
#include "res/path_text.h"
#include "res/resource.h"
#include "vm/natives/random_generator.h"

namespace zarvo {
namespace {

// The sum one file adds: per byte b at index i, the generator seeded with
// b·i, one draw thrown away, a draw r choosing k = 0…3, and the next k + 1
// draws added.
std::uint32_t FileSum(const std::string& bytes, RandomGenerator& random) {
  constexpr std::uint32_t kThird = RandomGenerator::kModulus / 3;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    random.Seed(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) * static_cast<std::uint64_t>(i)));
    random.Next();
    const std::uint32_t k = random.Next() / kThird;
    for (std::uint32_t n = 0; n <= k; ++n) sum += random.Next();
  }
  return sum;
}

}  // namespace

std::uint32_t ResourceFilesId(std::span<TResource* const> subtrees, RandomGenerator& random) {
  struct Files : TResourceIterator {
    std::vector<std::string> paths;
    void Visit(TResource& r) override {
      const std::string& path = r.SourcePath();
      if (path.empty()) return;
      for (const std::string& seen : paths) {
        if (SamePath(seen, path)) return;
      }
      paths.push_back(path);
    }
  } files;
  for (TResource* subtree : subtrees) subtree->Accept(files);
  std::uint32_t sum = 0;
  for (const std::string& path : files.paths) {
    if (!FileExists(path)) continue;
    WriteLog("hashCode .." + path);
    try {
      sum += FileSum(ReadWholeFile(path), random);
    } catch (const EFileError& e) {
      WriteLog(e.what());
    }
  }
  return sum;
}

}  // namespace zarvo
