#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo {

class TRTTI;
class ByteWriter;

// The compiled-class cache: a class's tables and code as they stood after a
// successful compilation, stored between runs in the folder "Temp" so the
// next run can skip compiling an unchanged source.

// Where the cache file of a class lies: "class" + its source path with
// every character other than A-Z, a-z, 0-9 and "_" removed, "_" and a hash
// of the whole source path (so two sources whose readable names collide
// never share a file), in the Temp folder (created when missing).  Empty
// when no cache folder can be made.
std::string CachePath(const TRTTI& cls);

// Whether a class cache that could not be written has been logged: it is
// logged once, not per class.
bool& CacheWriteFailureLogged();

// 64-bit FNV-1a: the hash of a source path, of a source's bytes, and of a
// cache file's content.
std::uint64_t CacheHash(std::string_view bytes);

// The cache file of a class is the class's content (below) followed by a
// trailer that ties it to its source and to the compiler that made it: the
// full source path (a text), the hash of the source text the class was
// compiled from, the hash of the compiler's build identity, and last the
// hash of everything before it.  A file is only used when the checksum
// holds and the path, the source's hash and the compiler are this class's
// and this build's own, so a changed, moved or foreign source, or code
// another build of the compiler wrote, never runs.
// The hash of this build's compiler identity, as a trailer holds it.
std::uint64_t CompilerIdentityHash();
// Recomputes the checksum of a file's content (for tools and tests that
// change a file on purpose).
void SealCacheFile(std::string& bytes);

// The cache file's content for a compiled class, with its trailer (the
// source is the class's `sourceText`).
void SaveCompiled(const TRTTI& cls, ByteWriter& out);
// Writes the cache file of a freshly compiled class (through a temporary
// file renamed into place).  A failure to write only costs the next run a
// compilation: the class runs from memory, and the log says so once.
void SaveCompiledFile(const TRTTI& cls);

// Fills a reset class from cache file content.  False when the file is
// stale (another compiler, format number, source age, source path or
// source text) or the superclass is not compiled; raises an error when the
// content is damaged (also a checksum that does not hold).  A cache file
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
