/*
 * Parses a tokenized MML text into a song: directives that belong to the whole song, and a list of
 * command nodes for each track. ParseMml walks the tokens once, sending each directive to a
 * DirectiveParser that advances the shared position, and copying every other token into the tracks
 * named by the latest track letters. Each track's tokens are then parsed on their own by a
 * TrackParser, which builds nested nodes for loops and glides by recursive descent. Every check
 * throws EMmlError at the place of the offending token, so parsing stops at the first fault.
 */
#include "sound/mml_parser.h"

#include <cstdint>
#include <string>
#include <utility>

#include "sound/mml_lexer.h"

namespace zarvo {
namespace {

constexpr int kMaxLoopNesting = 16;
// Largest divisor accepted in a length part; divisor 1 is a whole note.
constexpr int kMaxLengthDivisor = 192;

// Describes a token by its kind for use in error messages.
std::string Shown(const MmlToken& t) {
  switch (t.kind) {
    case MmlToken::kNumber: return "number " + std::to_string(t.number);
    case MmlToken::kString: return "text \"" + t.text + "\"";
    case MmlToken::kTracks: return "track letters " + t.text;
    case MmlToken::kDirective: return "#" + t.text;
    case MmlToken::kSymbol: break;
  }
  return std::string("'") + t.symbol + "'";
}

// Semitones above C for the lower-case note letters, and -1 for every other character; Command and
// Glide use this to tell notes from other commands.
int Semitone(char letter) {
  switch (letter) {
    case 'c': return 0;
    case 'd': return 2;
    case 'e': return 4;
    case 'f': return 5;
    case 'g': return 7;
    case 'a': return 9;
    case 'b': return 11;
    default: return -1;
  }
}

// Reads the commands of one track.
class TrackParser {
 public:
  // end is the place reported for faults found after the track's last token.
  TrackParser(const std::vector<MmlToken>& tokens, MmlPlace end) : tokens_(tokens), end_(end) {}

  std::vector<MmlNode> Run() {
    auto nodes = Sequence(0);
    if (pos_ < tokens_.size()) throw EMmlError(tokens_[pos_].place, "']' without a '[' that opens the loop");
    return nodes;
  }

 private:
  const MmlToken* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  MmlPlace HerePlace() const { return pos_ < tokens_.size() ? tokens_[pos_].place : end_; }
  bool PeekSymbol(char c) const { return Peek() && Peek()->kind == MmlToken::kSymbol && Peek()->symbol == c; }
  bool PeekNumber() const { return Peek() && Peek()->kind == MmlToken::kNumber; }
  bool TakeSymbol(char c) {
    if (!PeekSymbol(c)) return false;
    ++pos_;
    return true;
  }

  [[noreturn]] void Expected(const std::string& what) const {
    std::string found = Peek() ? Shown(*Peek()) : "the end of the track";
    throw EMmlError(HerePlace(), "expected " + what + ", found " + found);
  }

  // A number from `low` to `high`; `what` names it in the message.
  int Number(int low, int high, const std::string& what) {
    if (!PeekNumber()) Expected(what);
    const MmlToken& t = tokens_[pos_];
    // The range check runs on the 64-bit token value, so a saturated number is reported as "so
    // large" and not as its clamped value.
    if (t.number < low || t.number > high) {
      throw EMmlError(t.place, what + " must be " + std::to_string(low) + " to " + std::to_string(high) +
                                   ", not " + (t.number >= kMmlNumberLimit ? "so large" : std::to_string(t.number)));
    }
    ++pos_;
    return static_cast<int>(t.number);
  }

  // Takes an optional '+' or '-' before the digits, which the lexer gives as separate symbol
  // tokens: "@d-5" gives -5, while "@d+5" and "@d5" give 5.
  int SignedNumber(int low, int high, const std::string& what) {
    bool negative = false;
    if (TakeSymbol('-')) {
      negative = true;
    } else {
      TakeSymbol('+');
    }
    if (!PeekNumber()) Expected(what);
    const MmlToken& t = tokens_[pos_];
    std::int64_t v = negative ? -t.number : t.number;
    if (v < low || v > high) {
      throw EMmlError(t.place, what + " must be " + std::to_string(low) + " to " + std::to_string(high));
    }
    ++pos_;
    return static_cast<int>(v);
  }

  int Dots() {
    int dots = 0;
    while (TakeSymbol('.')) ++dots;
    return dots;
  }

  // A divisor of 0 means the default length; with divisor_required, as for 'l', a missing number
  // is an error instead. Example: "8.." gives divisor 8 and 2 dots, a bare "." gives divisor 0 and
  // 1 dot.
  MmlLength::Part LengthPart(bool divisor_required) {
    MmlLength::Part part;
    if (PeekNumber() || divisor_required) {
      part.divisor = Number(1, kMaxLengthDivisor, "a length (1 a whole note, 4 a quarter, 8 an eighth …)");
    }
    part.dots = Dots();
    return part;
  }

  // There is always at least one part, even when nothing is written: "c" gives one part {0, 0},
  // and "c4.^16" gives {4, 1} and {16, 0}.
  MmlLength Length() {
    MmlLength length;
    length.parts.push_back(LengthPart(false));
    while (TakeSymbol('^')) length.parts.push_back(LengthPart(false));
    return length;
  }

  // A note letter with its sharps and flats: the semitone from C.
  int Pitch(char letter) {
    // Accidentals may repeat and are not range-checked here: "c-" gives -1, "b+" gives 12 and
    // "c++" gives 2.
    int semitone = Semitone(letter);
    for (;;) {
      if (TakeSymbol('+') || TakeSymbol('#')) {
        ++semitone;
      } else if (TakeSymbol('-')) {
        --semitone;
      } else {
        return semitone;
      }
    }
  }

  MmlNode Node(MmlNode::Kind kind, MmlPlace place, int value = 0) {
    MmlNode n;
    n.kind = kind;
    n.place = place;
    n.value = value;
    return n;
  }

  // Reads commands until the tokens run out or a ']' is seen; the ']' is left for Loop to take. At
  // depth 0 a ']' is an error, so the top-level call returns only once every token is read.
  std::vector<MmlNode> Sequence(int depth) {
    std::vector<MmlNode> nodes;
    while (const MmlToken* t = Peek()) {
      if (t->kind == MmlToken::kSymbol && t->symbol == ']') {
        if (depth == 0) throw EMmlError(t->place, "']' without a '[' that opens the loop");
        return nodes;
      }
      nodes.push_back(Command(depth));
    }
    return nodes;
  }

  // Called only while a token remains at pos_. A string becomes a marker; a number here means it
  // did not follow a command that takes one.
  MmlNode Command(int depth) {
    const MmlToken& t = tokens_[pos_];
    MmlPlace place = t.place;
    if (t.kind == MmlToken::kString) {
      ++pos_;
      MmlNode n = Node(MmlNode::kMarker, place);
      n.text = t.text;
      return n;
    }
    if (t.kind != MmlToken::kSymbol) throw EMmlError(place, "unexpected " + Shown(t) + ": a number belongs right after its command");
    ++pos_;
    char c = t.symbol;
    // Note letters are handled before the switch, so 'a' to 'g' never reach the command cases.
    if (Semitone(c) >= 0) {
      MmlNode n = Node(MmlNode::kNote, place, Pitch(c));
      n.length = Length();
      return n;
    }
    switch (c) {
      case 'r': {
        MmlNode n = Node(MmlNode::kRest, place);
        n.length = Length();
        return n;
      }
      // Without a ',' the note gets one default part, the same shape as a note letter written with
      // no length.
      case 'n': {
        MmlNode n = Node(MmlNode::kNoteNumber, place, Number(0, song::kNotes - 1, "a note number"));
        if (TakeSymbol(',')) {
          n.length = Length();
        } else {
          n.length.parts.push_back({});
        }
        return n;
      }
      case 'o': return Node(MmlNode::kOctave, place, Number(1, 8, "an octave"));
      case '>': return Node(MmlNode::kOctaveUp, place);
      case '<': return Node(MmlNode::kOctaveDown, place);
      case 'l': {
        MmlNode n = Node(MmlNode::kDefaultLength, place);
        n.length.parts.push_back(LengthPart(true));
        return n;
      }
      case 't': return Node(MmlNode::kTempo, place, Number(1, 65535, "a tempo (beats per minute)"));
      case 'v': return Node(MmlNode::kVolume, place, Number(0, 15, "a volume (for finer steps: @v0 to @v255)"));
      case '&':
        // '&' must be followed by a note, so a digit right after it is rejected with a hint about
        // '^'.
        if (PeekNumber()) {
          throw EMmlError(HerePlace(), "after '&' comes the next note (c4&c8); to add lengths write c4^8");
        }
        return Node(MmlNode::kTie, place);
      case '!': return Node(MmlNode::kSync, place);
      case '@': return AtCommand(place);
      case '{': return Glide(place);
      case '[': return Loop(place, depth);
      case ':':
        if (depth == 0) throw EMmlError(place, "':' (leave on the last round) belongs inside a loop [ … ]");
        return Node(MmlNode::kLoopBreak, place);
      case 'L':
        if (depth > 0) throw EMmlError(place, "'L' (repeat from here for ever) cannot stand inside a loop [ … ]");
        return Node(MmlNode::kLoopPoint, place);
      default: break;
    }
    // Everything from here on only picks a message: the command is unknown in every case.
    if (c >= 'A' && c <= 'G') {
      throw EMmlError(place, std::string("notes are written in lower case: '") + static_cast<char>(c - 'A' + 'a') +
                                 "', not '" + c + "'");
    }
    if (c >= 'A' && c <= 'Z') {
      throw EMmlError(place, std::string("unknown command '") + c +
                                 "' (commands are lower case; track letters A to J stand at the start of a line)");
    }
    if (c == 'q') {
      throw EMmlError(place, "unknown command 'q': to make notes shorter than their length, use an envelope "
                             "that ends in silence, such as @e13");
    }
    if (c >= 'a' && c <= 'z') throw EMmlError(place, std::string("unknown command '") + c + "'");
    throw EMmlError(place, "unexpected " + Shown(t));
  }

  MmlNode AtCommand(MmlPlace place) {
    // A number right after '@' selects a wave; otherwise the following letter picks the setting.
    if (PeekNumber()) return Node(MmlNode::kWave, place, Number(0, song::kLastSampleSlot, "a wave number"));
    if (!Peek() || Peek()->kind != MmlToken::kSymbol) Expected("a wave number or a letter after '@' (@v @e @s @d @m @o)");
    char c = Peek()->symbol;
    ++pos_;
    switch (c) {
      case 'v': return Node(MmlNode::kFineVolume, place, Number(0, 255, "a volume"));
      case 'e': return Node(MmlNode::kEnvelope, place, Number(0, song::kEnvelopes - 1, "an envelope number"));
      case 's': return Node(MmlNode::kEnvelopeSpeed, place, Number(0, 255, "an envelope speed"));
      case 'd': return Node(MmlNode::kDetune, place, SignedNumber(-128, 127, "a detune"));
      case 'o': return Node(MmlNode::kOneShot, place, Number(0, 1, "a one-shot switch"));
      // Speed, then a required depth after ',', then an optional restart switch: "@m10,4" or
      // "@m10,4,1".
      case 'm': {
        MmlNode n = Node(MmlNode::kVibrato, place, Number(0, 127, "a vibrato speed"));
        if (!TakeSymbol(',')) Expected("',' and the vibrato depth");
        n.depth = Number(0, 127, "a vibrato depth");
        if (TakeSymbol(',')) n.restart = Number(0, 1, "a vibrato restart switch");
        return n;
      }
      default: break;
    }
    // Steps back so that the message points at the letter that follows '@'.
    --pos_;
    Expected("a wave number or a letter after '@' (@v @e @s @d @m @o)");
  }

  // {c e}4: glide from the first pitch to the second.  Octave changes may
  // stand between and around them.
  MmlNode Glide(MmlPlace place) {
    MmlNode n = Node(MmlNode::kGlide, place);
    int pitches = 0;
    // Loops until '}'; running out of tokens first is reported at the '{'.
    while (!TakeSymbol('}')) {
      const MmlToken* t = Peek();
      if (!t) throw EMmlError(place, "this '{' has no closing '}'");
      MmlPlace at = t->place;
      char c = t->kind == MmlToken::kSymbol ? t->symbol : '\0';
      if (Semitone(c) >= 0 || c == 'n') {
        if (pitches == 2) throw EMmlError(at, "a glide goes from one note to one other: {c g}");
        ++pos_;
        ++pitches;
        // Pitches inside a glide carry no length of their own; the one length after '}' applies to
        // the whole glide, as in "{c >c}8".
        n.body.push_back(c == 'n' ? Node(MmlNode::kNoteNumber, at, Number(0, song::kNotes - 1, "a note number"))
                                  : Node(MmlNode::kNote, at, Pitch(c)));
      } else if (c == 'o' || c == '<' || c == '>') {
        // Only 'o', '<' and '>' reach this call, and none of them looks at the depth.
        n.body.push_back(Command(0));
      } else {
        throw EMmlError(at, "a glide holds two notes and octave changes, not " + Shown(*t));
      }
    }
    // Fewer than two pitches are caught here; a third pitch is caught as it appears.
    if (pitches != 2) throw EMmlError(place, "a glide goes from one note to one other: {c g}");
    n.length = Length();
    return n;
  }

  MmlNode Loop(MmlPlace place, int depth) {
    // depth counts the loops already open, so the seventeenth nested '[' fails.
    if (depth + 1 > kMaxLoopNesting) {
      throw EMmlError(place, "loops nest " + std::to_string(kMaxLoopNesting) + " deep at most");
    }
    MmlNode n = Node(MmlNode::kLoop, place);
    // Sequence stops at the matching ']' or at the end of the track, so a missing ']' shows up as
    // TakeSymbol failing below.
    n.body = Sequence(depth + 1);
    if (!TakeSymbol(']')) throw EMmlError(place, "this '[' has no closing ']'");
    int breaks = 0;
    // Only the loop's own body is counted; a ':' inside an inner loop belongs to that inner loop.
    for (const MmlNode& inner : n.body) {
      if (inner.kind == MmlNode::kLoopBreak && ++breaks > 1) {
        throw EMmlError(inner.place, "a loop has one ':' at most");
      }
    }
    // With no count a loop plays twice: "[c d]" is the same as "[c d]2".
    n.count = PeekNumber() ? Number(1, 255, "a repeat count") : 2;
    return n;
  }

  const std::vector<MmlToken>& tokens_;
  MmlPlace end_;
  std::size_t pos_ = 0;
};

// Reads the values of a directive, which may go on over the next lines.
class DirectiveParser {
 public:
  // pos is held by reference and shared with ParseMml, so the caller carries on after the
  // directive's last value.
  DirectiveParser(const std::vector<MmlToken>& tokens, std::size_t& pos) : tokens_(tokens), pos_(pos) {}

  MmlDirective Run() {
    // Called with pos at a directive token, which is taken first.
    const MmlToken& head = tokens_[pos_++];
    MmlDirective d;
    d.place = head.place;
    const std::string& name = head.text;
    // #title and #text both give a kText directive.
    if (name == "title" || name == "text") {
      d.kind = MmlDirective::kText;
      d.text = String(head, "the text in double quotes");
    } else if (name == "wave" || name == "envelope") {
      bool wave = name == "wave";
      d.kind = wave ? MmlDirective::kWave : MmlDirective::kEnvelope;
      // Wave 95 is the noise wave: the sound chip writes it as it plays.
      d.number = Number(head, 0, wave ? song::kWaveTables - 2 : song::kEnvelopes - 1,
                        wave ? "the wave table number" : "the envelope number");
      int high = wave ? 255 : song::kMaxEnvelopeLevel;
      // Exactly kTableLength values are read; commas between them are optional, and because line
      // ends leave no token the values may go on over several lines.
      for (int i = 0; i < song::kTableLength; ++i) {
        if (i > 0) Comma();
        if (!Peek() || Peek()->kind != MmlToken::kNumber) {
          throw EMmlError(Peek() ? Peek()->place : Last().place,
                          "#" + name + " needs " + std::to_string(song::kTableLength) + " values from 0 to " +
                              std::to_string(high) + "; it has " + std::to_string(i));
        }
        d.values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Number(head, 0, high, "a value"));
      }
    } else if (name == "sample") {
      d.kind = MmlDirective::kSample;
      d.number = Number(head, song::kFirstSampleSlot, song::kLastSampleSlot, "the sample slot");
      Comma();
      d.text = String(head, "the WAV file's name in double quotes");
      // These checks report at the file name's token, the one just taken.
      if (d.text.empty()) throw EMmlError(Last().place, "the sample's file name is empty");
      if (!song::SampleNameStaysInside(d.text)) {
        throw EMmlError(Last().place, "the sample's file name must stay inside the game's folder (no '..', no '/' first)");
      }
    } else {
      throw EMmlError(head.place, "unknown directive #" + name + " (#title, #text, #wave, #envelope, #sample)");
    }
    // Anything else on the line of the last value is a mistake.
    if (Peek() && Peek()->kind != MmlToken::kTracks && Peek()->kind != MmlToken::kDirective &&
        Peek()->place.line == Last().place.line) {
      throw EMmlError(Peek()->place, "unexpected " + Shown(*Peek()) + " after #" + name);
    }
    return d;
  }

 private:
  const MmlToken* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  const MmlToken& Last() const { return tokens_[pos_ - 1]; }

  // Takes one ',' if there is one, so "1,2" and "1 2" both read.
  void Comma() {
    if (Peek() && Peek()->kind == MmlToken::kSymbol && Peek()->symbol == ',') ++pos_;
  }

  // A missing number gets a message naming the directive; a number out of range gets one naming
  // the value.
  int Number(const MmlToken& head, int low, int high, const std::string& what) {
    const MmlToken* t = Peek();
    if (!t || t->kind != MmlToken::kNumber) {
      throw EMmlError(t ? t->place : head.place, "#" + head.text + " needs " + what + " (" + std::to_string(low) +
                                                     " to " + std::to_string(high) + ")");
    }
    if (t->number < low || t->number > high) {
      throw EMmlError(t->place, what + " must be " + std::to_string(low) + " to " + std::to_string(high));
    }
    ++pos_;
    return static_cast<int>(t->number);
  }

  std::string String(const MmlToken& head, const std::string& what) {
    const MmlToken* t = Peek();
    if (!t || t->kind != MmlToken::kString) throw EMmlError(t ? t->place : head.place, "#" + head.text + " needs " + what);
    ++pos_;
    return t->text;
  }

  const std::vector<MmlToken>& tokens_;
  std::size_t& pos_;
};

}  // namespace

MmlSong ParseMml(std::string_view source) {
  std::vector<MmlToken> tokens = TokenizeMml(source);
  std::array<std::vector<MmlToken>, song::kTrackCount> track_tokens;
  MmlSong song;
  // Text before any track letters belongs to track A.
  std::string current = "A";
  for (std::size_t pos = 0; pos < tokens.size();) {
    const MmlToken& t = tokens[pos];
    if (t.kind == MmlToken::kDirective) {
      song.directives.push_back(DirectiveParser(tokens, pos).Run());
    } else if (t.kind == MmlToken::kTracks) {
      // A track line replaces the current tracks; repeated letters are dropped, so "AAB" selects A
      // and B once each.
      current.clear();
      for (char letter : t.text) {
        if (current.find(letter) == std::string::npos) current.push_back(letter);
      }
      ++pos;
    } else {
      // Each token is copied into every current track, so "AB c4" gives both tracks the same c4.
      for (char letter : current) {
        track_tokens[static_cast<std::size_t>(letter - 'A')].push_back(t);
      }
      ++pos;
    }
  }
  // The end of the text, for messages about what is missing at the end.
  MmlPlace end{1, 1};
  if (!tokens.empty()) end = tokens.back().place;
  // Each track is parsed from its own tokens only, so a loop opened on an 'A' line can be closed
  // on a later 'A' line with other tracks' lines in between.
  for (int i = 0; i < song::kTrackCount; ++i) {
    song.tracks[static_cast<std::size_t>(i)] = TrackParser(track_tokens[static_cast<std::size_t>(i)], end).Run();
  }
  return song;
}

}  // namespace zarvo
