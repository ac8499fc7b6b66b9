# The product, ToviraB2b.exe, a static 32-bit GUI program, the copies the
# tests run, and the test programs that run beside them under Wine.

# The launcher's resources but the version: the manifest, the icon, the pictures.
add_library(tovira_resources OBJECT ui/Anamen.rc)
target_include_directories(tovira_resources PRIVATE "${PROJECT_SOURCE_DIR}")
# The resource compiler's dependency scan sees #includes only.
set_source_files_properties(ui/Anamen.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/ui/pictures/ToviraB2b.ico;${CMAKE_SOURCE_DIR}/ui/Anamen.manifest")

# tovira_static_link(<target> [WIDE_ENTRY]): a Windows program or DLL that
# needs no runtime DLL of the compiler beside it; WIDE_ENTRY for a program
# whose entry is wWinMain or wmain.
function(tovira_static_link name)
  cmake_parse_arguments(PARSE_ARGV 1 A "WIDE_ENTRY" "" "")
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ $<$<BOOL:${A_WIDE_ENTRY}>:-municode>)
endfunction()

# tovira_windows_program(<target> <output name> [FOLDER <dir>]): the link of
# every program this product ships, a static 32-bit GUI exe needing no
# runtime DLL, stripped when released.
function(tovira_windows_program name output)
  cmake_parse_arguments(PARSE_ARGV 2 A "" "FOLDER" "")
  tovira_static_link(${name} WIDE_ENTRY)
  # Shipped stripped: the symbols of the static runtime are most of an unstripped exe.
  target_link_options(${name} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  if(A_FOLDER)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${A_FOLDER}")
  endif()
endfunction()

# The updater's resources: its manifest and the product's icon.
add_library(tovira_updater_resources OBJECT updater/Updater.rc)
target_include_directories(tovira_updater_resources PRIVATE "${PROJECT_SOURCE_DIR}")
set_source_files_properties(updater/Updater.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/ui/pictures/ToviraB2b.ico;${CMAKE_SOURCE_DIR}/updater/Updater.manifest")

# tovira_add_launcher(<target> <settings file> [FOLDER <dir>])
# makes ToviraB2b.exe (in FOLDER, by default the tree's own folder) from the
# program's layers and the settings of that file: its settings record, its
# version resource and its logo resource (the firm's logo, or the firm code
# for the mark drawn instead) are generated for it, everything else is shared.
function(tovira_add_launcher name settings)
  cmake_parse_arguments(PARSE_ARGV 2 A "" "FOLDER" "")
  set(generated "${CMAKE_BINARY_DIR}/generated/${name}")
  tovira_generate_settings("${generated}/Settings.cpp" "${settings}")
  add_library(${name}_settings STATIC "${generated}/Settings.cpp")
  target_link_libraries(${name}_settings PUBLIC tovira_context)
  add_executable(${name} WIN32 $<TARGET_OBJECTS:tovira_entry> $<TARGET_OBJECTS:tovira_resources>
                 "${generated}/Version.rc" "${generated}/Logo.rc")
  target_link_libraries(${name} PRIVATE tovira_app ${name}_settings)
  tovira_windows_program(${name} ToviraB2b FOLDER "${A_FOLDER}")
  # The firm's updater beside it, from the same settings (its version
  # resource written by the settings tool with the updater's names).
  add_executable(${name}_updater WIN32 $<TARGET_OBJECTS:tovira_updater_entry>
                 $<TARGET_OBJECTS:tovira_updater_resources> "${generated}/UpdaterVersion.rc")
  target_link_libraries(${name}_updater PRIVATE tovira_updater ${name}_settings)
  tovira_windows_program(${name}_updater ToviraB2bTm FOLDER "${A_FOLDER}")
endfunction()

# The tests' other builds of a launcher: for each stamp of
# TOVIRA_TEST_STAMPS, the launcher and its updater from the same settings
# but that BuildStamp, in <folder>/stamps/<stamp>/, so that a road between
# two versions runs between two real builds.
set(TOVIRA_TEST_STAMPS "" CACHE STRING "Build stamps of the tests' other builds of each test launcher")
function(tovira_add_stamped_launchers name settings folder)
  file(READ "${settings}" text)
  foreach(stamp IN LISTS TOVIRA_TEST_STAMPS)
    string(REGEX REPLACE "(^|\n)BuildStamp[ \t]*=[^\r\n]*" "\\1BuildStamp = ${stamp}" stamped "${text}")
    if(stamped STREQUAL text)
      message(FATAL_ERROR "${settings}: no BuildStamp line to give the stamp ${stamp}")
    endif()
    set(out "${CMAKE_BINARY_DIR}/generated/${name}_${stamp}.ini")
    file(WRITE "${out}.new" "${stamped}")
    file(COPY_FILE "${out}.new" "${out}" ONLY_IF_DIFFERENT)
    tovira_add_launcher(${name}_${stamp} "${out}" FOLDER "${folder}/stamps/${stamp}")
  endforeach()
endfunction()

tovira_add_launcher(ToviraB2b "${TOVIRA_SETTINGS}")
tovira_add_stamped_launchers(ToviraB2b "${TOVIRA_SETTINGS}" "${CMAKE_CURRENT_BINARY_DIR}")

# The tests' HTTPS build: the same program with the second settings file.
if(TOVIRA_HTTPS_TEST_SETTINGS)
  tovira_add_launcher(ToviraB2bHttps "${TOVIRA_HTTPS_TEST_SETTINGS}" FOLDER "${CMAKE_CURRENT_BINARY_DIR}/https")
  tovira_add_stamped_launchers(ToviraB2bHttps "${TOVIRA_HTTPS_TEST_SETTINGS}" "${CMAKE_CURRENT_BINARY_DIR}/https")
endif()

# Windows-side helper programs of the tests (inspection, recorders, the
# workers' copies of the launcher).
add_subdirectory(tests/wine)

# Windows-side programs of the demo (the browser stand-ins).
add_subdirectory(demo/wine)
