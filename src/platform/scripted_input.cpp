/*
 * Turns the text of an input script into a list of events, and loads that text from a host file.
 * ParseScriptedInput cuts the text at line feeds, strips each line down to its words and hands
 * them to a LineReader, which gives them out one at a time. The first word must be a frame number
 * no smaller than the previous line's. The second picks an entry of kEvents, whose read function
 * takes the rest, and End refuses any leftover word. Any problem throws EScriptedInputError naming
 * the line, and LoadScriptedInput turns file errors into that same exception.
 */
#include "platform/scripted_input.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/host_files.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// The words of one line, comments and whitespace (CR included) removed.
std::vector<std::string_view> Words(std::string_view line) {
  // Everything from the first '#' on is dropped before splitting, so a '#' glued to a word also
  // ends the line; with no '#', find gives npos and substr keeps the whole line.
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing whitespace leaves the inner scan empty, so no empty word is pushed; "  a\tb\r"
    // gives {"a", "b"}.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Accepts an optional minus, then decimal digits or 0x/0X followed by hex digits. "-0x10" gives
// -16. "0x" alone is not longer than two bytes, so it stays decimal; from_chars then stops at 'x',
// and the word is refused.
std::optional<int64_t> Number(std::string_view word) {
  bool negative = !word.empty() && word[0] == '-';
  if (negative) word.remove_prefix(1);
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  // At most 16 digits are read, and hex values beyond int64_t make from_chars fail, so the value
  // is never INT64_MIN and the negation below cannot overflow.
  if (word.empty() || word.size() > 16) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // A word with trailing non-digits such as "12ab" leaves end short of the word's end and is
  // refused rather than read as 12.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return negative ? -value : value;
}

// Reads the words of one line, reporting the first problem with its line.
class LineReader {
 public:
  // The words are consumed in order through the next_ cursor; each accessor takes one word.
  LineReader(int line, std::vector<std::string_view> words) : line_(line), words_(std::move(words)) {}

  // Every message gets the same "input: line N: " prefix. Callers rely on this throwing, so
  // nothing after a Fail call runs.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EScriptedInputError("input: line " + std::to_string(line_) + ": " + what);
  }

  // When the words run out the message is "missing <what>", so `what` names the expected word.
  std::string_view Word(const char* what) {
    if (next_ >= words_.size()) Fail("missing " + std::string(what));
    return words_[next_++];
  }

  // Parses first, then checks the inclusive range. A key code of "256" against 1..255 gives "key
  // code 256 is out of range (1..255)", quoting the word as written, even when it is hex.
  int64_t Integer(const char* what, int64_t low, int64_t high) {
    std::string_view word = Word(what);
    std::optional<int64_t> value = Number(word);
    if (!value) Fail("expected " + std::string(what) + ", found '" + std::string(word) + "'");
    if (*value < low || *value > high) {
      Fail(std::string(what) + " " + std::string(word) + " is out of range (" + std::to_string(low) + ".." +
           std::to_string(high) + ")");
    }
    return *value;
  }

  // Picks one of two words: true for the first.
  bool Choice(const char* first, const char* second) {
    // A missing word reports "missing down or up". The temporary string lives until Word returns.
    // Matching is exact and case-sensitive.
    std::string_view word = Word((std::string(first) + " or " + second).c_str());
    if (word == first) return true;
    if (word == second) return false;
    // Fail never returns, so control cannot fall off the end without a value.
    Fail("expected '" + std::string(first) + "' or '" + second + "', found '" + std::string(word) + "'");
  }

  // Runs after the event's own reader, so surplus words such as "30 quit now" are refused.
  void End() const {
    if (next_ < words_.size()) Fail("unexpected '" + std::string(words_[next_]) + "' at the end of the line");
  }

 private:
  int line_;
  std::vector<std::string_view> words_;
  size_t next_ = 0;
};

// The signed 16-bit range.
constexpr int64_t kCoordinateLow = -32768, kCoordinateHigh = 32767;

// x is read before y, matching the order in the script line.
void ReadPoint(LineReader& reader, ScriptedEvent& event) {
  event.x = static_cast<int>(reader.Integer("x coordinate", kCoordinateLow, kCoordinateHigh));
  event.y = static_cast<int>(reader.Integer("y coordinate", kCoordinateLow, kCoordinateHigh));
}

// Each event word and how the rest of its line reads.
struct EventSyntax {
  std::string_view name;
  ScriptedEvent::Kind kind;
  // Consumes the words after the event name and fills the event. Captureless lambdas convert to
  // this plain function pointer, which lets kEvents be constexpr.
  void (*read)(LineReader&, ScriptedEvent&);
};

// The order of the calls in each lambda is the syntax of its line. quit reads nothing, so End
// refuses any word after it.
constexpr EventSyntax kEvents[] = {
    {"key", ScriptedEvent::Kind::kKey,
     [](LineReader& r, ScriptedEvent& e) {
       e.key = static_cast<int>(r.Integer("key code", 1, 255));
       e.down = r.Choice("down", "up");
     }},
    {"mouse", ScriptedEvent::Kind::kMouse,
     [](LineReader& r, ScriptedEvent& e) {
       ReadPoint(r, e);
       e.down = r.Choice("down", "up");
       // The button word follows down/up, as in "mouse 120 80 down left".
       e.key = r.Choice("left", "right") ? 1 : 2;
     }},
    {"move", ScriptedEvent::Kind::kMove, [](LineReader& r, ScriptedEvent& e) { ReadPoint(r, e); }},
    {"joy", ScriptedEvent::Kind::kJoystick,
     [](LineReader& r, ScriptedEvent& e) {
       e.joystick.x = static_cast<uint32_t>(r.Integer("joystick x", 0, 65535));
       e.joystick.y = static_cast<uint32_t>(r.Integer("joystick y", 0, 65535));
       // Scripts give no z, so it is held at 32768, the centre of the 0..65535 range.
       e.joystick.z = 32768;
       // 0xFFFFFFFF fits the int64_t range, so a mask of up to 8 hex digits passes and fits the
       // uint32_t.
       e.joystick.buttons = static_cast<uint32_t>(r.Integer("button mask", 0, 0xFFFFFFFF));
     }},
    {"quit", ScriptedEvent::Kind::kQuit, [](LineReader&, ScriptedEvent&) {}},
};

}  // namespace

// The loop runs while start <= size, so the text after the last '\n' is also read, even when
// empty. After that, start becomes size + 1 and the loop ends. line_number also counts blank and
// comment lines, so messages name the real file line.
std::vector<ScriptedEvent> ParseScriptedInput(std::string_view text) {
  std::vector<ScriptedEvent> events;
  int line_number = 0;
  // Starting at 1 lets the first line name any positive frame.
  int last_frame = 1;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    LineReader reader(line_number, std::move(words));
    ScriptedEvent event;
    event.line = line_number;
    std::string_view frame_word = reader.Word("frame number");
    std::optional<int64_t> frame = Number(frame_word);
    // The checks run in order: unreadable, not positive, beyond int32_t, then earlier than the
    // line before. An equal frame passes, which lets several lines share one frame.
    if (!frame) reader.Fail("expected a frame number, found '" + std::string(frame_word) + "'");
    if (*frame < 1) reader.Fail("frame number " + std::string(frame_word) + " is not positive");
    if (*frame > INT32_MAX) reader.Fail("frame number " + std::string(frame_word) + " is too large");
    if (*frame < last_frame) {
      reader.Fail("frame " + std::to_string(*frame) + " comes after frame " + std::to_string(last_frame));
    }
    event.frame = last_frame = static_cast<int>(*frame);
    std::string_view name = reader.Word("event");
    const EventSyntax* syntax = nullptr;
    // The names are distinct, so at most one entry matches.
    for (const EventSyntax& candidate : kEvents) {
      if (candidate.name == name) syntax = &candidate;
    }
    if (!syntax) reader.Fail("unknown event '" + std::string(name) + "' (key, mouse, move, joy or quit)");
    event.kind = syntax->kind;
    // The event is pushed only once its reader and End have both passed, and any throw abandons
    // the whole list.
    syntax->read(reader, event);
    reader.End();
    events.push_back(event);
  }
  return events;
}

std::vector<ScriptedEvent> LoadScriptedInput(const std::string& host_path) {
  // A regular file of a size an input script can have: a folder, a device
  // (/dev/zero would be read for ever) or a pipe is refused; a link is the
  // user's own and is followed.
  try {
    return ParseScriptedInput(ReadWholeFile(SystemPathFromHost(host_path), kMaxTextFileBytes));
  } catch (const EFileError& e) {
    // The file error's text is converted from CP932 to UTF-8 before it is wrapped with the "input:
    // " prefix.
    throw EScriptedInputError("input: " + Cp932ToUtf8(e.what()));
  }
}

}  // namespace zarvo
