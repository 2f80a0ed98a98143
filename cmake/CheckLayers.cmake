# The layers of src/, and which layers each may include: a file includes
# headers of its own layer and of the layers listed for it, never of a layer
# above.  Run as a test: cmake -DSOURCE_DIR=<src folder> -P CheckLayers.cmake
#
# Each rule is "pattern=allowed layers": the first pattern that matches a
# file's path below src/ gives its layer's allowed includes.  The natives of
# a subsystem (its *_natives files) sit above the VM; the subsystem's pure
# part (drawing layer, synthesizer) includes only the platform.
#
# Inside vm/ each subfolder is a layer of its own: object (values, classes,
# the arena) below exec (interpreter, processes, collector) below natives
# and code; the machine (vm/machine.h, which holds a part of each) is above
# them all.  An include names its layer by its first folder ("res/...": res),
# or its first two under vm ("vm/exec/...": vm/exec; "vm/machine.h": vm).
# A layer outside vm that may include "vm" may include every part of it.
cmake_minimum_required(VERSION 3.22)
set(layer_rules
  "^platform/=platform"
  "^res/=res platform"
  "^bytecode/=bytecode platform"
  "^vm/object/=vm/object bytecode res platform"
  "^vm/exec/=vm/exec vm/object bytecode res platform"
  "^vm/natives/=vm/natives vm/exec vm/object bytecode res platform"
  "^vm/code/=vm/code vm/exec vm/object bytecode res platform"
  "^vm/=vm vm/natives vm/code vm/exec vm/object bytecode res platform"
  "^lang/=lang vm bytecode res platform"
  "^runtime/=runtime lang vm bytecode res platform"
  "^(screen|sound)/.*natives[^/]*$=screen sound files runtime lang vm bytecode res platform"
  "^screen/=screen platform"
  "^sound/=sound platform"
  "^files/=files runtime lang vm bytecode res platform"
  "^kernel/=kernel files screen sound runtime lang vm bytecode res platform"
  "^tools/=tools kernel files screen sound runtime lang vm bytecode res platform"
  "^app/=app tools kernel files screen sound runtime lang vm bytecode res platform")
# Headers of libraries and of the operating system that only the platform
# layer may include.
set(platform_only_headers "^(SDL|pcre2|iconv|fontconfig|stb_|fluidsynth|unistd|windows|sys/|dirent|fcntl|dlfcn|pwd)")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: set SOURCE_DIR to the src folder")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)
set(faults "")
foreach(file ${files})
  unset(allowed)
  foreach(rule ${layer_rules})
    string(REGEX MATCH "^([^=]*)=(.*)$" _ "${rule}")
    set(pattern "${CMAKE_MATCH_1}")
    set(layers "${CMAKE_MATCH_2}")
    if(file MATCHES "${pattern}")
      string(REPLACE " " ";" allowed "${layers}")
      break()
    endif()
  endforeach()
  if(NOT DEFINED allowed)
    string(APPEND faults "src/${file}: lies in no known layer (add its folder to cmake/CheckLayers.cmake)\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
      set(target "${CMAKE_MATCH_1}")
      if(line MATCHES "#[ \t]*include[ \t]*\"vm/([^/\"]+)/[^\"]*\"")
        set(target "vm/${CMAKE_MATCH_1}")
      endif()
      set(whole_vm "")
      if(target MATCHES "^vm/" AND "vm" IN_LIST allowed AND NOT file MATCHES "^vm/")
        set(whole_vm yes)
      endif()
      if(NOT target IN_LIST allowed AND NOT whole_vm)
        string(STRIP "${line}" shown)
        string(APPEND faults "src/${file}: ${shown}: layer ${target} is not below this file's layer\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "${platform_only_headers}" AND NOT file MATCHES "^platform/")
        string(STRIP "${line}" shown)
        string(APPEND faults "src/${file}: ${shown}: only the platform layer includes this library\n")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  # Printed plainly (a fatal error's text is rewrapped), one fault a line.
  message("${faults}")
  message(FATAL_ERROR "Includes against the direction of the layers (above)")
endif()
list(LENGTH files count)
message(STATUS "Layers: ${count} files include only their own layer and the layers below it")
