/*
 * Compiles one class from its source text and sends diagnostics to a replaceable, process-wide
 * reporter. CompileClass cuts the text at its first NUL, tokenizes it, collects lexical warnings
 * when reporting, drops comment tokens, then parses and generates code on a large stack and
 * catches any std::exception the generator throws. Warnings are reported after that; a syntax
 * error or a caught error marks the class failed and answers true, and success answers false.
 */
#include "lang/compile_class.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "lang/compile_context.h"
#include "lang/lex_warnings.h"
#include "platform/message_catalogue.h"
#include "res/resource_naming.h"
#include "lang/yup.h"
#include "platform/large_stack.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "res/resource_globals.h"
#include "res/tree_stamp.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

TCompileReporter default_reporter;
// current_reporter is never null: SetCompileReporter puts the default back in place of null.
TCompileReporter* current_reporter = &default_reporter;

void Report(bool report, std::string_view message, const TRTTI& cls, std::int32_t offset, std::int32_t place) {
  // With report false nothing is reported.
  if (report) CompileReporter().ReportError(message, cls.SourcePath(), offset, true, SourcePlace(cls, place));
}

}  // namespace

void TCompileReporter::Progress(std::string_view cp932_text) { WriteLog(cp932_text); }

void TCompileReporter::Warning(std::string_view cp932_line) { WriteLog(cp932_line); }

void TCompileReporter::ReportError(std::string_view message, std::string_view, std::int32_t, bool show,
                                   std::string_view place) {
  std::string text(message);
  // The default ignores the source path and offset; the place goes on a line of its own.
  if (!place.empty()) text += "\n  at " + std::string(place);
  WriteLog(text);
  if (show) ShowMessage(text);
}

TCompileReporter& CompileReporter() { return *current_reporter; }

TCompileReporter* SetCompileReporter(TCompileReporter* reporter) {
  TCompileReporter* previous = current_reporter;
  current_reporter = reporter ? reporter : &default_reporter;
  return previous;
}

bool CompileClass(TRTTI& cls, std::string_view source, bool report) {
  // The tokens point into the text, which must end at its first NUL.
  const std::size_t nul = source.find('\0');
  // With no NUL, find gives npos and the whole source is kept; the tokens and context.source point
  // into this copy, so it must outlive them.
  const std::string text(source.substr(0, nul));
  cls.sourceText = text;
  TreeChanged();
  TYup& yup = LanguageEngine();
  std::unique_ptr<TLexList> tokens;
  std::vector<LexWarning> warnings;
  bool parsed = false;
  bool failed = false;
  std::string error;
  std::int32_t error_offset = 0;
  std::int32_t error_place = 0;
  // Parsing, generating code from the tree and freeing the tree recurse as
  // deep as the source nests: they run on a stack sized for the deepest
  // nesting the parser accepts, so no legal source overflows the stack,
  // whatever the process's own stack is.  What they find is reported here.
  std::optional<TimeSection> timing(std::in_place, kSectionParse);  // lexing and parsing
  tokens = yup.Tokenize(text);
  // The NUL's position and the original length are passed so that the text cut off by the
  // truncation can be warned about.
  if (report) warnings = FindLexWarnings(*tokens, nul, source.size());
  tokens->RemoveRule(yup.FindLexRule("COMM"));
  RunOnLargeStack(ParseStackBytes(tokens->Count()), [&] {
    std::unique_ptr<TResList> tree = yup.Parse(*tokens);
    timing.reset();
    // A null tree is a syntax error; parsed stays false and the caller reports it.
    if (!tree) return;
    parsed = true;
    TContext context;
    context.resourceRoot = RootResource();
    context.rootClass = context.resourceRoot
                            ? dynamic_cast<TRTTI*>(context.resourceRoot->Lookup("classes.lang.Object"))
                            : nullptr;
    context.cls = &cls;
    context.classPath = DottedPathOf(cls);
    context.source = text.data();
    // Cleared before generating; the failure paths below set it again.
    cls.compileFailed = false;
    try {
      tree->Compile(context);
    } catch (const std::exception& e) {
      failed = true;
      error = e.what();
      error_offset = context.sourceOffset;
      // The error offset is the latest ";", while the place prefers the start of the last marked
      // name or number.
      error_place = context.placeOffset >= 0 ? context.placeOffset : context.sourceOffset;
    }
  });
  // Warnings are reported even when the compilation fails, and before its error.
  for (const LexWarning& w : warnings) {
    CompileReporter().Warning(SourcePlace(cls, static_cast<std::int32_t>(w.offset)) + ": warning: " + w.text);
  }
  if (!parsed) {
    cls.compileFailed = true;
    Report(report, MessageText(Msg::kSyntaxError, {cls.SourcePath()}), cls,
           static_cast<std::int32_t>(tokens->ErrorOffset()),
           static_cast<std::int32_t>(tokens->FurthestOffset(text.size())));
    return true;
  }
  if (failed) {
    cls.compileFailed = true;
    Report(report, error, cls, error_offset, error_place);
    return true;
  }
  return false;
}

}  // namespace zarvo
