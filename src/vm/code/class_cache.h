#pragma once

#include <string>
#include <string_view>

namespace zarvo {

class TRTTI;
class ByteWriter;

// The compiled-class cache: a class's tables and code as they stood after a
// successful compilation, stored between runs in the folder "Temp" so the
// next run can skip compiling an unchanged source.

// Where the cache file of a class lies: "class" + its source path with
// every character other than A-Z, a-z, 0-9 and "_" removed, in the Temp
// folder (created when missing).
std::string CachePath(const TRTTI& cls);

// The cache file's content for a compiled class.
void SaveCompiled(const TRTTI& cls, ByteWriter& out);
// Writes the cache file of a freshly compiled class; a failure to write
// only costs the next run a compilation.
void SaveCompiledFile(const TRTTI& cls);

// Fills a reset class from cache file content.  False when the file is
// stale (another format number, another source age) or the superclass is
// not compiled; raises an error when the content is damaged.  A cache file
// is untrusted input: every count and length is checked against the data,
// every code block is validated, before anything is built from it.
bool LoadCompiled(TRTTI& cls, std::string_view data);
// Loads the class from its cache file when there is a usable one.  A
// damaged file is logged "not a valid Class File"; in every failing case
// the class is left reset, to be compiled from source.
bool LoadCompiledFile(TRTTI& cls);

// Format numbers: what we write, and the range we accept.
constexpr int kClassFileFormat = 10900;
constexpr int kOldestClassFileFormat = 10700;
constexpr int kNewestClassFileFormat = 50000;

}  // namespace zarvo
