/*
 * Opens accessible files. A probe reads the first 96 bytes and AccessibleReadStart judges them
 * together with the path. For a reader, the answer decides whether the stream keeps its position,
 * restarts at byte 0 or is refused. For a writer, it decides whether the file may be replaced.
 */
#include "res/accessible_file.h"

#include <string>

#include "platform/messages.h"
#include "res/accessible_header.h"

namespace zarvo {
namespace {

// Reads the first bytes of the file and says where its content begins,
// logging as the system does when the header is missing.
AccessibleStart ReadStart(TBufferedInputStream& in) {
  // Shrinks the string to what was read, so a file shorter than the header offers fewer bytes and
  // its header is refused.
  std::string first(kAccessibleHeader.size(), '\0');
  first.resize(in.Read(first.data(), first.size()));
  const AccessibleStart start = AccessibleReadStart(first, in.path());
  // Logged both for a ".map" file that will be read from its first byte and for a refused file.
  if (start != AccessibleStart::kAfterHeader) WriteLog("warning: not a zarvo accessible");
  return start;
}

}  // namespace

std::unique_ptr<TBufferedInputStream> OpenAccessibleFileForReading(std::string_view system_path) {
  auto in = std::make_unique<TBufferedInputStream>(system_path);
  switch (ReadStart(*in)) {
    case AccessibleStart::kAfterHeader:
      return in;
    case AccessibleStart::kFirstByte:
      // The probe stream has already consumed bytes and has no way back, so a fresh stream starts
      // at byte 0.
      return std::make_unique<TBufferedInputStream>(system_path);
    case AccessibleStart::kRefused:
      break;
  }
  WriteLog("not a valid file. read aborted");
  return nullptr;
}

std::unique_ptr<TBufferedOutputStream> OpenAccessibleFileForWriting(std::string_view system_path) {
  {
    TBufferedInputStream in(system_path);
    if (ReadStart(in) == AccessibleStart::kRefused) {
      WriteLog("not a valid file. not wrote");
      return nullptr;
    }
  }
  auto out = std::make_unique<TBufferedOutputStream>(system_path);
  // The new version starts with a fresh header; nothing of the old content is copied.
  out->Write(kAccessibleHeader);
  return out;
}

}  // namespace zarvo
