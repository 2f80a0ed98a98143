#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The only door to the host's file system.  Paths come in as the system's own
// path texts (CP932, backslash separated, letter case as the game wrote it,
// which on the original system never mattered); HostPath turns one into the
// UTF-8, slash-separated name of the file on this machine.

// A file the host could not read or write.  what() is CP932: the path and
// the host's reason.
class EFileError : public std::runtime_error {
 public:
  explicit EFileError(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

// A file larger than its reader accepts (a distinct kind, so that each
// reader can say its own limit).
class EFileTooLarge : public EFileError {
 public:
  // Names the file as the host writes it and the limit.
  EFileTooLarge(std::string_view system_path, std::size_t max_bytes);
};

// The message of an EFileError: the path as the host writes it and the
// host's reason for errno.
std::string FileErrorText(std::string_view system_path, int err);
// The message of an EFileError for a path that names something other than
// a regular file, in words a user reads at once.
enum class NotAFile { kFolder, kLink, kOther };
std::string NotAFileText(std::string_view system_path, NotAFile what);

// Backslashes (and slashes) that the system sees as separators become "/"
// (the second byte of a kanji is no separator); each component that does not exist
// with its exact letter case is matched against the directory's entries
// ignoring case (the first in name order when several match).  Components
// from the first one that matches nothing are kept as written, so a file
// about to be created gets the name the game gave it.
std::string HostPath(std::string_view system_path);

// A host path (UTF-8, "/") in the system's form (CP932, "\"), for folders
// named on the command line or found on the host.
std::string SystemPathFromHost(std::string_view host_path);

bool FileExists(std::string_view system_path);       // a regular file
bool DirectoryExists(std::string_view system_path);

// The whole file, byte for byte.  Throws EFileError; EFileTooLarge when it
// holds more than max_bytes, found from its size before anything is read.
std::string ReadWholeFile(std::string_view system_path, std::size_t max_bytes = SIZE_MAX);

// The most the player reads of each kind of file: far above what a real
// game has, far below what would exhaust memory (a huge or sparse file is
// refused by its size, not read).
inline constexpr std::size_t kMaxImageFileBytes = std::size_t{320} << 20;  // a picture of 2^26 pixels and its headers
inline constexpr std::size_t kMaxSoundFileBytes = std::size_t{256} << 20;  // WAV files
inline constexpr std::size_t kMaxSongFileBytes = std::size_t{16} << 20;    // songs and MIDI files
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;    // sources, documents, input scripts
// Creates or replaces the file.  Throws EFileError.
void WriteWholeFile(std::string_view system_path, std::string_view bytes);
// The same for a file the player can make again and checks when it reads
// it (a class cache file): readers never see it half written, but it is not
// waited for onto the disk, which would cost every cold start a disk flush
// per class.  After a power cut it may be lost or torn; its check then
// refuses it and it is made again.
void WriteRegenerableFile(std::string_view system_path, std::string_view bytes);

// Last modification time in seconds since 1970, or nothing when the file is
// missing.
std::optional<int64_t> FileModificationTime(std::string_view system_path);

// Names (CP932) of the entries of a folder, in name order, without "." and
// "..".  Empty when the folder cannot be read.
std::vector<std::string> ListDirectory(std::string_view system_path);

}  // namespace zarvo
