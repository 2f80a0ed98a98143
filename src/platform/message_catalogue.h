#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zarvo {

// Every message the player can show a user: compile errors, run-time
// errors, and the problems of loading classes, pages and the kernel.  The
// texts are the system's own (most of them Japanese) and must stay byte for
// byte what they are: games, stored outputs and docs/errors.md compare
// them.  A part that changes is written <word> in the text ("<name>",
// "<value>", "<path>", "<n>") and filled in, in order, by MessageText.
enum class Msg : std::uint8_t {
  // Compile errors
  kSyntaxError,
  kUndefined,
  kNotAClassAfterIs,
  kNewNamesNothing,
  kNewNamesNoClass,
  kResourceIsNoValue,
  kCallLeftOfAssignment,
  kUndefinedMethod,
  kUndefinedSuperMethod,
  kNativeThroughSuper,
  kUndefinedChild,
  kOnlyCallAfterSuper,
  kNumberOutOfRange,
  kNotInCp932,
  kWritePushError,
  kDefinitionFault,
  // Run-time errors
  kNotAnObjectForMember,
  kNotAnObjectForCall,
  kNotAnObjectForSomeMember,
  kNotAnObjectForSomeCall,
  kUndefinedVariable,
  kMethodNotDefined,
  kNativeNotCallable,
  kNativeNotImplemented,
  kInNeedsArray,
  kClassNotCompiled,
  kNoConstructor,
  kNegativeCount,
  kNoSuchObject,
  kInvalidHandle,
  kOutOfHandles,
  kOutOfVmMemory,
  kStringTooLong,
  kStackOverflow,
  kStackUnderflow,
  kMemberNumberOutOfRange,
  kLocalNumberOutOfRange,
  kMethodNumberOutOfRange,
  kNotAVariableToRead,
  kNotAVariableToAssign,
  kMethodHasNoCode,
  kBadInstruction,
  kRunningProcessFreed,
  kSplitHasNoArray,
  kNoStringClass,
  kNoStringBody,
  kDivisionByZero,
  kListIndexOutOfBounds,
  kRegExpIndexOutOfRange,
  kRegExpNoCount,
  kRegExpNoStrings,
  kMemoryCardKeyTooLong,
  kMemoryCardBadName,
  kMemoryCardDamaged,
  kMemoryCardTooLarge,
  kCardFirstBlockMissing,
  kCardCountMissing,
  kCardCountMismatch,
  kCardNameLengthMissing,
  kCardNameLengthBad,
  kCardDataLengthMissing,
  kCardDataLengthBad,
  kCannotMakePanel,
  kRuntimeErrorInFrame,
  // Loading classes, pages and the kernel
  kFileNotFound,
  kBadTagName,
  kCannotSave,
  kInitialisationFailed,
  kCircularWait,
  kCircularLink,
  kTooManyLinkedFiles,
  kNestedTooDeeply,
  kTagError,
  kNotAPage,
  kNoSuchPage,
  kOutsideGameFolder,
  kNotAResourceDocument,
  kKernelLacksClass,
  kUndeclaredNative,
  kClassFileDamaged,
  kNoSuperclass,
  kCachedNameNotFound,
  kCachedValue,
  kCachedMethod,
  kCachedSuperMethod,
  kCachedNativeMethod,
  kCachedClass,
  kBadCode,
  kNoPatternFile,
  kGeneratorClassMissing,
  kGeneratedClassMissing,
  kGeneratedClassNotCompiled,
  kCount
};

struct CatalogueEntry {
  Msg id;
  std::string_view text;     // UTF-8, with <word> for the parts that change
  std::string_view meaning;  // what it says, in English
};

// The whole catalogue, in the order of Msg.
std::span<const CatalogueEntry> MessageCatalogue();

// The message in CP932, each <word> of its text replaced, in order, by the
// next of `cp932_parts` (nothing when the parts run out).
std::string MessageText(Msg id, std::initializer_list<std::string_view> cp932_parts = {});

// What a shown message means, in English, for a user who does not read the
// system's own text: the meaning of the catalogue message the line is (the
// most specific one that fits it); empty for a text of no catalogue message.
std::string_view MessageMeaning(std::string_view cp932_line);

// The message as it is shown to a user: its first line, then "  means: " and
// its meaning when it has one, then the rest (the lines that say where).
std::string WithMeaning(std::string_view cp932_text);

}  // namespace zarvo
