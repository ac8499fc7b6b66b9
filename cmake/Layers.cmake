# One library target per layer of the program, and the table of which layer
# may use which, kept in one place: the targets link along it, and the
# include check of the tests reads it back from the build tree.
#
#   tovira_layer(<name> DIR <folder> [USES <layer>...] [WINDOWS]
#                [SOURCES <file>...] [WINDOWS_SOURCES <file>...]
#                [LIBRARIES <library>...] [SYSTEM <header>...])
#
# makes the target tovira_<name> from the listed sources (an interface
# target when there are none) and links it to the layers it uses. SYSTEM
# names the system headers beyond the C++ standard library that the layer's
# own files may include (not handed on to the layers that use it). WINDOWS
# layers are made only with the Windows toolchain; a layer that uses one
# elsewhere simply does without it. WINDOWS_SOURCES join the layer's sources
# only with the Windows toolchain.

set_property(GLOBAL PROPERTY TOVIRA_LAYERS "")

function(tovira_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "WINDOWS" "DIR" "USES;SOURCES;WINDOWS_SOURCES;LIBRARIES;SYSTEM")
  if(NOT L_DIR)
    message(FATAL_ERROR "layer ${name}: DIR is missing")
  endif()
  set_property(GLOBAL APPEND PROPERTY TOVIRA_LAYERS ${name})
  set_property(GLOBAL PROPERTY TOVIRA_LAYER_DIR_${name} "${L_DIR}")
  set_property(GLOBAL PROPERTY TOVIRA_LAYER_USES_${name} "${L_USES}")
  set_property(GLOBAL PROPERTY TOVIRA_LAYER_SYSTEM_${name} "${L_SYSTEM}")
  foreach(used IN LISTS L_USES)
    get_property(known GLOBAL PROPERTY TOVIRA_LAYER_DIR_${used} SET)
    if(NOT known)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not a layer below it")
    endif()
  endforeach()

  if(L_WINDOWS AND NOT WIN32)
    return()
  endif()
  if(WIN32)
    list(APPEND L_SOURCES ${L_WINDOWS_SOURCES})
  endif()
  set(target tovira_${name})
  if(L_SOURCES)
    add_library(${target} STATIC ${L_SOURCES})
    set(scope PUBLIC)
    if(MSVC)
      target_compile_options(${target} PRIVATE /W4 /utf-8)
    else()
      target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}")
  foreach(used IN LISTS L_USES)
    if(TARGET tovira_${used})
      target_link_libraries(${target} ${scope} tovira_${used})
    endif()
  endforeach()
  if(L_LIBRARIES)
    target_link_libraries(${target} ${scope} ${L_LIBRARIES})
  endif()
endfunction()

# One line a layer: its folder, then the folders of the layers it uses, then
# its system headers in angle brackets.
function(tovira_write_layer_table file)
  get_property(layers GLOBAL PROPERTY TOVIRA_LAYERS)
  set(table "")
  foreach(name IN LISTS layers)
    get_property(dir GLOBAL PROPERTY TOVIRA_LAYER_DIR_${name})
    get_property(uses GLOBAL PROPERTY TOVIRA_LAYER_USES_${name})
    set(line "${dir}")
    foreach(used IN LISTS uses)
      get_property(usedDir GLOBAL PROPERTY TOVIRA_LAYER_DIR_${used})
      string(APPEND line " ${usedDir}")
    endforeach()
    get_property(system GLOBAL PROPERTY TOVIRA_LAYER_SYSTEM_${name})
    foreach(header IN LISTS system)
      string(APPEND line " <${header}>")
    endforeach()
    string(APPEND table "${line}\n")
  endforeach()
  file(WRITE "${file}.new" "${table}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()
