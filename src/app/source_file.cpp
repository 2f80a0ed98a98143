#include "app/source_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zarvo::app {

std::optional<std::string> ReadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.is_open()) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad()) return text;
  }
  std::fprintf(stderr, "zarvo: cannot read %s\n", path.c_str());
  return std::nullopt;
}

}  // namespace zarvo::app

namespace zarvo::app {

std::optional<std::string> ReadSourceArgument(const std::vector<std::string>& args,
                                              const char* command) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zarvo %s FILE\n", command);
    return std::nullopt;
  }
  return ReadSourceFile(args[0]);
}

}  // namespace zarvo::app
