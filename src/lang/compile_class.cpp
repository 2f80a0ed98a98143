#include "lang/compile_class.h"

#include <exception>
#include <string>

#include "lang/compile_context.h"
#include "platform/message_catalogue.h"
#include "res/resource_naming.h"
#include "lang/yup.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/time_sections.h"
#include "res/resource_globals.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

TCompileReporter default_reporter;
TCompileReporter* current_reporter = &default_reporter;

void Report(bool report, std::string_view message, const TRTTI& cls, std::int32_t offset, std::int32_t place) {
  if (report) CompileReporter().ReportError(message, cls.SourcePath(), offset, true, SourcePlace(cls, place));
}

}  // namespace

void TCompileReporter::Progress(std::string_view cp932_text) { WriteLog(cp932_text); }

void TCompileReporter::ReportError(std::string_view message, std::string_view, std::int32_t, bool show,
                                   std::string_view place) {
  std::string text(message);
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
  const std::string text(source.substr(0, source.find('\0')));
  cls.sourceText = text;
  TYup& yup = LanguageEngine();
  std::unique_ptr<TLexList> tokens;
  std::unique_ptr<TResList> tree;
  {
    TimeSection timing(kSectionParse);
    tokens = yup.Tokenize(text);
    tokens->RemoveRule(yup.FindLexRule("COMM"));
    tree = yup.Parse(*tokens);
  }
  if (!tree) {
    cls.compileFailed = true;
    Report(report, MessageText(Msg::kSyntaxError, {cls.SourcePath()}), cls,
           static_cast<std::int32_t>(tokens->ErrorOffset()),
           static_cast<std::int32_t>(tokens->FurthestOffset(text.size())));
    return true;
  }

  TContext context;
  context.resourceRoot = RootResource();
  context.rootClass = context.resourceRoot
                          ? dynamic_cast<TRTTI*>(context.resourceRoot->Lookup("classes.lang.Object"))
                          : nullptr;
  context.cls = &cls;
  context.classPath = DottedPathOf(cls);
  context.source = text.data();
  cls.compileFailed = false;
  try {
    tree->Compile(context);
  } catch (const std::exception& e) {
    cls.compileFailed = true;
    Report(report, e.what(), cls, context.sourceOffset,
           context.placeOffset >= 0 ? context.placeOffset : context.sourceOffset);
    return true;
  }
  return false;
}

}  // namespace zarvo
