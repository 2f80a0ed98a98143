#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// How the bytes of a class source are read.  The compiler works on CP932;
// a source written in UTF-8 is converted before it.
enum class SourceEncoding { kCp932, kUtf8 };

// The encoding named by a command-line value or a project parameter:
// "cp932" (also "shift_jis", "sjis") or "utf-8" (also "utf8"), in any
// letter case; nothing for another name.
std::optional<SourceEncoding> SourceEncodingNamed(std::string_view name);

// The project parameter that names the encoding of the project's sources.
constexpr std::string_view kSourceEncodingParam = "sourceEncoding";

// The command line's choice (--source-encoding), when it made one: it wins
// over the project's parameter.
std::optional<SourceEncoding>& SourceEncodingOption();

// The encoding a project's own sources are read in when they do not say
// (a UTF-8 byte-order mark always says UTF-8): the command line's choice,
// else the open project's parameter "sourceEncoding", else CP932.  The
// kernel's sources are always CP932.
SourceEncoding ProjectSourceEncoding();

// A source's bytes made ready for the compiler.
struct DecodedSource {
  std::string text;          // CP932
  std::string error;         // CP932 message when the source cannot be represented; empty otherwise
  std::int32_t line = 0;     // where that character stands (from 1, characters counted)
  std::int32_t column = 0;
  bool looksUtf8 = false;    // read as CP932 though it is valid UTF-8 with multi-byte characters
};

// A source starting with a UTF-8 byte-order mark, or any source when
// `encoding` is UTF-8, is converted from UTF-8 to CP932; a character CP932
// cannot hold is an error naming its line and column.  Otherwise the bytes
// are the text as they stand.
DecodedSource DecodeSource(std::string_view bytes, SourceEncoding encoding);

// The warning for a source that looks like UTF-8 but was read as CP932.
std::string Utf8SourceWarning(std::string_view file);

}  // namespace zarvo
