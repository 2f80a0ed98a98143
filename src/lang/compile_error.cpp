/*
 * Builds compile errors as exceptions whose message is the current class name, a colon and the
 * text; CompileError throws one.
 */
#include "lang/compile_error.h"

#include "lang/compile_context.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

std::string Prefixed(std::string_view text, const TContext& context) {
  // Without a class the message starts with the colon alone.
  std::string message = context.cls ? context.cls->ClassName() : std::string();
  message += ':';
  message += text;
  return message;
}

}  // namespace

ECmpError::ECmpError(std::string_view cp932_text, const TContext& context)
    : std::runtime_error(Prefixed(cp932_text, context)) {}

void CompileError(const TContext& context, std::string_view cp932_text) { throw ECmpError(cp932_text, context); }

}  // namespace zarvo
