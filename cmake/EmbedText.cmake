# Builds text files into the program: zarvo_embed_text(<target> <output.cpp>
# <function> <file> [<function> <file>...]) writes a source file in which
# each `std::string_view zarvo::<function>()` returns that file's text, and
# adds it to <target>.  Editing a text file re-runs the configuration.
function(zarvo_embed_text target output)
  set(body "// Generated from text files in the source tree; do not edit.\n#include <string_view>\n\nnamespace zarvo {\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args function file)
    file(READ ${file} text)
    string(APPEND body "\nstd::string_view ${function}() {\n  static constexpr char kText[] = R\"zarvo_text(${text})zarvo_text\";\n  return std::string_view(kText, sizeof kText - 1);\n}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endwhile()
  string(APPEND body "\n}  // namespace zarvo\n")
  file(WRITE ${output}.tmp "${body}")
  configure_file(${output}.tmp ${output} COPYONLY)
  target_sources(${target} PRIVATE ${output})
endfunction()
