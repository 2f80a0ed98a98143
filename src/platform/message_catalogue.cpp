/*
 * Holds the one table of every message the player prints: its Japanese text with <word>
 * placeholders and an English meaning. MessageText builds a message by filling the placeholders in
 * order with CP932 parts. MessageMeaning goes the other way: it finds the entry whose fixed text
 * covers most of a printed CP932 line, looking inside wrapper messages. WithMeaning adds that
 * meaning below a message's first line. The table is indexed by Msg value, and a compile-time
 * check keeps the two in step.
 */
#include "platform/message_catalogue.h"

#include <vector>

#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// Entry i must have the id whose value is i, because MessageText reads kCatalogue[id] directly.
// Meanings that start with "(" mark fragments used only inside other messages, and MessageMeaning
// skips them.
constexpr CatalogueEntry kCatalogue[] = {
    // Compile errors
    {Msg::kSyntaxError, "文法エラー:<path>", "syntax error in the source file"},
    {Msg::kUndefined, "<name>は未定義です", "the class named by extends does not exist"},
    {Msg::kNotAClassAfterIs, "isの後ろがクラスでありません", "the name after is is not a class"},
    {Msg::kNewNamesNothing, "<name>は定義されていません", "new names nothing"},
    {Msg::kNewNamesNoClass, "<name>(<kind>)はクラスではありません", "new names a resource that is not a class"},
    {Msg::kResourceIsNoValue, "リソースは直接参照できません", "a name chain ends on a resource without a value"},
    {Msg::kCallLeftOfAssignment, "代入式の左辺がメソッド呼び出しです", "a call stands where a variable must"},
    {Msg::kUndefinedMethod, "メソッド<name>は未定義です", "the class has no method of that name"},
    {Msg::kUndefinedSuperMethod, "メソッドsuper.<name>は未定義です", "the superclass has no method of that name"},
    {Msg::kNativeThroughSuper, "メソッドsuper.<name>はNativeのため、呼び出せません",
     "a native method cannot be called through super."},
    {Msg::kUndefinedChild, "<class>:<name>は未定義です", "a dotted resource path names a missing child"},
    {Msg::kOnlyCallAfterSuper, "<name> : super.の後ろにはメソッド呼び出ししか記述できません",
     "only a call may follow super."},
    {Msg::kNumberOutOfRange, "数値<text>は範囲外です", "the number does not fit the language's numbers"},
    {Msg::kNotInCp932, "CP932で表せない文字があります", "a UTF-8 source holds a character CP932 cannot hold"},
    {Msg::kWritePushError, "WritePush Error", "the compiler was asked to store an object in code"},
    {Msg::kDefinitionFault, "バグ発生:<text>", "the language's built-in definitions are faulty"},
    // Run-time errors
    {Msg::kNotAnObjectForMember, "<value>はオブジェクトではないため、メンバ変数<name>を参照できません",
     "a member was used on a value that is not an object"},
    {Msg::kNotAnObjectForCall, "<value>はオブジェクトではないため、メソッド<name>を呼び出せません",
     "a method was called on a value that is not an object"},
    {Msg::kNotAnObjectForSomeMember, "<value>はオブジェクトではないため、メンバ変数を参照できません",
     "a member was used on a value that is not an object (name not recorded)"},
    {Msg::kNotAnObjectForSomeCall, "<value>はオブジェクトではないため、メソッドを呼び出せません",
     "a method was called on a value that is not an object (name not recorded)"},
    {Msg::kUndefinedVariable, "変数<name>は定義されていません", "the object's class has no member of that name"},
    {Msg::kMethodNotDefined, "メソッド<name>は定義されていません", "the object's class has no method of that name"},
    {Msg::kNativeNotCallable, "Native関数<name>は呼び出せません",
     "a native method is called only from its class, unqualified"},
    {Msg::kNativeNotImplemented, "native関数が実装されていません", "a declared native has no built-in routine"},
    {Msg::kInNeedsArray, "inの後ろの値が配列でありません", "for ... in needs an Array"},
    {Msg::kClassNotCompiled, "クラス<class>はコンパイルが完了していないため、インスタンスを生成できません",
     "new of a class that did not compile"},
    {Msg::kNoConstructor, "クラス<class>にはコンストラクタがありません", "new of a class without a constructor"},
    {Msg::kNegativeCount, "<value>:参照カウントが負になりました",
     "an object was let go more often than it was held"},
    {Msg::kNoSuchObject, "<value>:どうやってきたの？", "a value names an object that does not exist"},
    {Msg::kInvalidHandle, "<kind>:無効なハンドルです", "a native handle is not live or of the wrong kind"},
    {Msg::kOutOfHandles, "ハンドルが不足しました", "too many native objects are alive at once"},
    {Msg::kOutOfVmMemory, "VMのメモリが不足しました", "the scripts' objects reached the memory limit"},
    {Msg::kStringTooLong, "文字列が長すぎます(1GiBまで)", "a string would be longer than 1 GiB"},
    {Msg::kStackOverflow, "スタックがあふれました", "the process's stack is full"},
    {Msg::kStackUnderflow, "スタックに値がありません", "invalid code: the stack has no value"},
    {Msg::kMemberNumberOutOfRange, "メンバ変数の番号<n>は範囲外です", "invalid code: member number out of range"},
    {Msg::kLocalNumberOutOfRange, "ローカル変数の番号<n>は範囲外です", "invalid code: local number out of range"},
    {Msg::kMethodNumberOutOfRange, "メソッドの番号<n>は範囲外です", "invalid code: method number out of range"},
    {Msg::kNotAVariableToRead, "<value>は変数ではないため、値を参照できません",
     "invalid code: reads through a value that is no variable"},
    {Msg::kNotAVariableToAssign, "<value>は変数ではないため、代入できません",
     "invalid code: assigns through a value that is no variable"},
    {Msg::kMethodHasNoCode, "メソッド<name>のコードがありません", "invalid code: the method has no code"},
    {Msg::kBadInstruction, "異常な命令が入っています:<n>", "invalid code: an unknown instruction"},
    {Msg::kRunningProcessFreed, "実行中のプロセスは解放できません", "a process was freed while it runs"},
    {Msg::kSplitHasNoArray, "splitの結果のArrayを作れません", "split could not make its result"},
    {Msg::kNoStringClass, "クラスStringがありません", "the kernel's String class is missing"},
    {Msg::kNoStringBody, "クラスStringにメンバ_bodyがありません", "the kernel's String class has no _body"},
    {Msg::kDivisionByZero, "Division by zero", "integer division or remainder by 0"},
    {Msg::kListIndexOutOfBounds, "List index out of bounds (<n>)", "an Array index outside 0 ... size - 1"},
    {Msg::kRegExpIndexOutOfRange, "index out of range", "a regular-expression result that does not exist"},
    {Msg::kRegExpNoCount, "no count now", "regular-expression results read before any match"},
    {Msg::kRegExpNoStrings, "no strings now", "regular-expression texts read before any match"},
    {Msg::kMemoryCardKeyTooLong, "メモリーカードの項目名が長すぎます", "a memory-card key is too long"},
    {Msg::kMemoryCardBadName, "<name>: メモリーカードのファイル名が不正です",
     "a memory-card name would leave the game's folder"},
    {Msg::kMemoryCardDamaged, "<path>: メモリーカードのファイルが壊れています (<reason>)",
     "the memory-card file cannot be read"},
    {Msg::kMemoryCardTooLarge, "<path>: メモリーカードが大きすぎます(<n>MiBまで)",
     "a memory card would be larger than a card may be, or is"},
    {Msg::kCardFirstBlockMissing, "先頭のブロックが欠けています", "(memory card) the first block is missing"},
    {Msg::kCardCountMissing, "項目数が欠けています", "(memory card) the entry count is missing"},
    {Msg::kCardCountMismatch, "項目数がファイルの大きさと合いません",
     "(memory card) the entry count does not fit the file's size"},
    {Msg::kCardNameLengthMissing, "項目名の長さが欠けています", "(memory card) an entry name's length is missing"},
    {Msg::kCardNameLengthBad, "項目名の長さが不正です", "(memory card) an entry name's length is wrong"},
    {Msg::kCardDataLengthMissing, "データの長さが欠けています", "(memory card) an entry's data length is missing"},
    {Msg::kCardDataLengthBad, "データの長さが不正です", "(memory card) an entry's data length is wrong"},
    {Msg::kCannotMakePanel, "パネルを作れません: <reason>", "an off-screen panel could not be made"},
    {Msg::kRuntimeErrorInFrame, "実行時エラー:<text>", "an error escaped a pass of the frame loop"},
    // Loading classes, pages and the kernel
    {Msg::kFileNotFound, "<path>が見つかりません", "a file named by a resource does not exist"},
    {Msg::kBadTagName, "<tag>は不正なタグ名です", "a resource document has an unknown element"},
    {Msg::kCannotSave, "<name>は保存できません", "a resource cannot be written back"},
    {Msg::kInitialisationFailed, "初期化に失敗しました", "some class or resource did not initialise"},
    {Msg::kCircularWait, "循環参照があります", "classes wait for each other and none can compile"},
    {Msg::kCircularLink, "<path>は循環してリンクされています", "a resource document links itself"},
    {Msg::kTooManyLinkedFiles, "<path>: 1回の読み込みでリンクされたファイルが多すぎます(<n>個まで)",
     "one load would read more linked files than allowed"},
    {Msg::kNestedTooDeeply, "タグの入れ子が深すぎます", "elements nest too deeply"},
    {Msg::kTagError, "Tag Error", "a tag is not closed properly"},
    {Msg::kNotAPage, "<page>: ページ(resourcelist)として読めません", "the page file is not a page"},
    {Msg::kNoSuchPage, "<page>はありません", "the page file to load does not exist"},
    {Msg::kOutsideGameFolder, "<path>: ゲームのフォルダの外を指しています",
     "a file a game names leads outside the game's folder (also through a symbolic link)"},
    {Msg::kNotAResourceDocument, "<path>はリソースの文書ではありません", "the kernel document is damaged"},
    {Msg::kKernelLacksClass, "カーネルにクラス<class>がありません", "the kernel lacks a class the player binds"},
    {Msg::kUndeclaredNative, "クラス<class>のnative関数<name>は未定義です",
     "the kernel's class does not declare a native the player binds"},
    {Msg::kClassFileDamaged, "クラスファイル<class>は壊れています。", "a compiled-class cache file is damaged"},
    {Msg::kNoSuperclass, "親クラス<name>はありません。", "a cached class's superclass is missing"},
    {Msg::kCachedNameNotFound, "<kind><name>が見つかりません", "a name in a cached class is not in this run"},
    {Msg::kCachedValue, "値", "(cached name) a value"},
    {Msg::kCachedMethod, "メソッド", "(cached name) a method"},
    {Msg::kCachedSuperMethod, "メソッドsuper.", "(cached name) a method of the superclass"},
    {Msg::kCachedNativeMethod, "nativeメソッド", "(cached name) a native method"},
    {Msg::kCachedClass, "クラス", "(cached name) a class"},
    {Msg::kBadCode, "異常な命令が入っています", "a code block holds an unknown instruction"},
    {Msg::kNoPatternFile, "<path>というキャラクタパターンのファイルはありません",
     "a pattern image file does not exist"},
    {Msg::kGeneratorClassMissing, "クラス<class>はありません。オブジェクトの作成を中止します",
     "a generator names a class that does not exist"},
    {Msg::kGeneratedClassMissing, "<name>のクラス<class>はありません。オブジェクトの作成を中止します",
     "a saved generator names a class that does not exist"},
    {Msg::kGeneratedClassNotCompiled, "<class>はコンパイルされていないので、オブジェクトを生成できません",
     "a generator's class did not compile"},
};

// True only when every entry's id equals its position and the table is exactly Msg::kCount long. A
// message added to Msg without an entry, or listed out of place, then fails the build instead of
// making MessageText print another message's text.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
  }
  return std::size(kCatalogue) == static_cast<std::size_t>(Msg::kCount);
}
static_assert(InOrder(), "the catalogue lists every message once, in the order of Msg");

// Placeholder names are lowercase ASCII letters only: "<n>" and "<class>" count, while "<1>" or "<
// x>" stay literal text.
bool IsWordChar(char c) { return c >= 'a' && c <= 'z'; }

// The literal runs of a catalogue text in CP932, between its <word> parts.
// Converted first: no CP932 trail byte is '<' or '>', so the scan cannot
// cut a character.
std::vector<std::string> LiteralRuns(std::string_view utf8_text) {
  const std::string text = Utf8ToCp932(utf8_text);
  // Starts with one empty run, so a text that begins with a placeholder gets an empty first run,
  // and each placeholder opens a new run: runs.size() is always the placeholder count plus one.
  // "<name>は未定義です" gives {"", the CP932 bytes after the placeholder}.
  std::vector<std::string> runs(1);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      std::size_t end = i + 1;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      // Only a non-empty word closed by '>' is a placeholder. A '<' without one, or one at the end
      // of the text, falls through and is copied as a literal byte.
      if (end > i + 1 && end < text.size() && text[end] == '>') {
        runs.emplace_back();
        i = end + 1;
        continue;
      }
    }
    // Bytes are copied one at a time; the index always advances here or by skipping a whole
    // placeholder, so the loop ends.
    runs.back() += text[i++];
  }
  return runs;
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const CatalogueEntry> MessageCatalogue() { return kCatalogue; }

// id must name a real message, not Msg::kCount, since it indexes the table unchecked. The text is
// converted and split again on every call.
std::string MessageText(Msg id, std::initializer_list<std::string_view> cp932_parts) {
  // The parts are CP932 already and are never scanned for words themselves.
  const std::vector<std::string> runs = LiteralRuns(kCatalogue[static_cast<std::size_t>(id)].text);
  // Parts fill the placeholders in order, one each. Extra parts are dropped, and a placeholder
  // with no part left is simply left out. For "<class>:<name>は未定義です" with {"A", "b"}, runs are
  // {"", ":", "は未定義です" in CP932}, giving "A:b" followed by the last run.
  const std::string_view* part = cp932_parts.begin();
  std::string out = runs[0];
  for (std::size_t k = 1; k < runs.size(); ++k) {
    if (part != cp932_parts.end()) out += *part++;
    out += runs[k];
  }
  return out;
}

namespace {

// Whether `line` is the text with something in each <word>: starts with the
// first run, ends with the last, holds the others in order between.
bool Fits(std::string_view line, const std::vector<std::string>& runs) {
  // A text without placeholders must match the whole line exactly.
  if (runs.size() == 1) return line == runs[0];
  if (!line.starts_with(runs.front()) || !line.ends_with(runs.back())) return false;
  // Keeps the first and last runs from overlapping. Runs {"ab", "b"} against the line "ab" pass
  // both tests above but are refused here, since 2 < 2 + 1.
  if (line.size() < runs.front().size() + runs.back().size()) return false;
  std::string_view middle = line.substr(runs.front().size(), line.size() - runs.front().size() - runs.back().size());
  // Each inner run is found at its leftmost place after the one before. Taking the earliest place
  // leaves the most room for the runs still to come, so no fitting line is missed. A placeholder
  // may match nothing.
  for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
    const std::size_t at = middle.find(runs[k]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + runs[k].size());
  }
  return true;
}

}  // namespace

std::string_view MessageMeaning(std::string_view cp932_line) {
  // best_runs keeps the winner's split, which the wrapper check below needs without converting the
  // text again.
  const CatalogueEntry* best = nullptr;
  std::size_t best_score = 0;
  std::vector<std::string> best_runs;
  for (const CatalogueEntry& entry : kCatalogue) {
    // Parts of other messages (a cached name's kind, a card's reason) say
    // nothing alone.
    if (entry.meaning.starts_with("(")) continue;
    std::vector<std::string> runs = LiteralRuns(entry.text);
    std::size_t score = 0;
    for (const std::string& run : runs) score += run.size();
    // The more of the line the text fixes, the surer the match: "<name>は
    // 未定義です" fits every "...は未定義です", the method's text fits better.
    if (score > best_score && Fits(cp932_line, runs)) {
      best = &entry;
      best_score = score;
      best_runs = std::move(runs);
    }
  }
  // An empty view means no entry fits the line; WithMeaning then adds nothing.
  if (!best) return {};
  // A message that only wraps another ("実行時エラー:" and the error) means
  // what the wrapped one means.
  if (best_runs.size() == 2 && best_runs[1].empty()) {
    // The rest of the line after the wrapper's prefix is matched again. This always ends: the
    // wrapper won with a score above 0, so its first run is non-empty and each call sees a shorter
    // line. When nothing fits the rest, as for a bare path after a syntax-error prefix, the
    // wrapper's own meaning is given.
    std::string_view inner = MessageMeaning(cp932_line.substr(best_runs[0].size()));
    if (!inner.empty()) return inner;
  }
  return best->meaning;
}

// Only the first line is matched, since later lines may hold the place of the error or other
// detail. For "X\nY" with a meaning M the result is "X", then "  means: M", then "\nY". A text
// with no match comes back unchanged.
std::string WithMeaning(std::string_view cp932_text) {
  // With no newline, end is npos and first is the whole text, and nothing is appended after the
  // meaning.
  const std::size_t end = cp932_text.find('\n');
  const std::string_view first = cp932_text.substr(0, end);
  const std::string_view meaning = MessageMeaning(first);
  if (meaning.empty()) return std::string(cp932_text);
  std::string out(first);
  out += "\n  means: ";
  out += meaning;
  if (end != std::string_view::npos) out += cp932_text.substr(end);
  return out;
}

}  // namespace zarvo
