/*
 * Turns a class source's raw bytes into the CP932 text the compiler reads. Unmarked bytes read as
 * CP932 pass through untouched and are only checked for looking like UTF-8. Marked or UTF-8
 * sources are converted, and the first byte that cannot convert is located by line and column. A
 * project's default encoding comes from the command-line option first, then the root resource's
 * project parameter.
 */
#include "runtime/source_text.h"

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/param.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"

namespace zarvo {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A byte of the form 10xxxxxx, which never starts a UTF-8 character.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Valid UTF-8 that holds at least one multi-byte character: a CP932 source
// almost never is (its double-byte characters break the UTF-8 rules).
bool IsMultiByteUtf8(std::string_view text) {
  bool multi = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, 1 to 4, or 0 for a stray continuation byte or 0xF8
    // and above.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Lead bytes 0xC0 and 0xC1 would encode ASCII in two bytes and so reject, as does a sequence
    // cut off by the end.
    if (n == 0 || (n == 2 && b < 0xC2) || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return false;
    }
    multi = multi || n > 1;
    i += n;
  }
  return multi;
}

}  // namespace

std::optional<SourceEncoding> SourceEncodingNamed(std::string_view name) {
  std::string lower;
  // Only ASCII letters are lowered, so the names compare byte by byte.
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "utf-8" || lower == "utf8") return SourceEncoding::kUtf8;
  if (lower == "cp932" || lower == "shift_jis" || lower == "sjis") return SourceEncoding::kCp932;
  return std::nullopt;
}

std::optional<SourceEncoding>& SourceEncodingOption() {
  static std::optional<SourceEncoding> option;
  return option;
}

SourceEncoding ProjectSourceEncoding() {
  if (SourceEncodingOption()) return *SourceEncodingOption();
  TResource* root = RootResource();
  auto* param = dynamic_cast<TfParam*>(root ? root->Lookup("project.params." + std::string(kSourceEncodingParam))
                                            : nullptr);
  // An unknown name is reported when the project opens; it reads as CP932.
  return param ? SourceEncodingNamed(param->GetValue()).value_or(SourceEncoding::kCp932) : SourceEncoding::kCp932;
}

DecodedSource DecodeSource(std::string_view bytes, SourceEncoding encoding) {
  DecodedSource out;
  // A mark forces conversion even when the caller asked for CP932.
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (!marked && encoding == SourceEncoding::kCp932) {
    out.text.assign(bytes);
    out.looksUtf8 = IsMultiByteUtf8(bytes);
    return out;
  }
  if (marked) bytes.remove_prefix(kByteOrderMark.size());
  std::size_t bad = std::string_view::npos;
  out.text = Utf8ToCp932Checked(bytes, bad);
  if (bad != std::string_view::npos) {
    out.line = 1;
    out.column = 1;
    for (std::size_t i = 0; i < bad; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == '\n') {
        ++out.line;
        out.column = 1;
      } else if (b != '\r' && !IsContinuation(b)) {
        ++out.column;
      }
    }
    out.error = MessageText(Msg::kNotInCp932);
  }
  return out;
}

std::string Utf8SourceWarning(std::string_view file) {
  return std::string(file) +
         ": the source looks like UTF-8 but is read as CP932; start it with a byte-order mark, "
         "set the project parameter sourceEncoding to utf-8, or use --source-encoding utf-8";
}

}  // namespace zarvo
