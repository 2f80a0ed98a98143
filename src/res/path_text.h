#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Path services on the system's own path texts: CP932, backslash separated,
// as resource files store them ("..\images\a.bmp", "C:\game\Usr").  Letter
// case never matters.  A slash separates like a backslash (as it did on the
// system the files come from), so a host absolute path ("/home/...") works
// too; the paths these build use backslashes.  These never touch the disk:
// the host side is platform/host_files.h.

// "X:\..." (or "X:/..."), a leading backslash, or a leading slash.
bool IsAbsolutePath(std::string_view path);

// Drops one trailing separator, if any.
std::string StripTrailingBackslash(std::string_view path);

// Drops one trailing separator, everything after the last separator, and the
// separator itself.  A drive ("C:") is its own parent; the root's is "".
std::string ParentFolder(std::string_view path);

// The path against a base folder: an absolute path is kept; a relative one
// with an empty base gives ""; otherwise the components are walked from the
// base, ".." going to the parent folder (never above the root) and "."
// skipped.  An absolute path that holds "." or ".." components is walked the
// same way from its root, so a resolved path never names a place its text
// hides from IsInsideFolder.
std::string ResolvePath(std::string_view path, std::string_view base);

// True when `path` is `folder` or lies below it.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// `path` relative to `base` ("..\a\b"); a relative path is kept, and an
// absolute path that shares no folder with the base stays absolute.
std::string RelativePath(std::string_view path, std::string_view base);

// Equality ignoring letter case and one trailing backslash.
bool SamePath(std::string_view a, std::string_view b);

}  // namespace zarvo
