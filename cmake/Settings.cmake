# Reads the build's settings file (INI, section [Degerler]) and generates the
# source that holds them and the exe's version and logo resources, by the
# settings tool
# (tools/settings, built here with the machine's own compiler from the
# product's code). The three addresses and the updater's access word are
# written scrambled only. A settings file that cannot be used stops the
# configure step with the key and the reason.
#
# TOVIRA_SETTINGS_TOOL in the environment names a tool built already (the
# tests' many small configure steps use the native tree's).
set(_TOVIRA_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
get_filename_component(_TOVIRA_ROOT "${_TOVIRA_ROOT}" ABSOLUTE)

function(_tovira_settings_tool out)
  set(sources "${_TOVIRA_ROOT}/tools/settings/CMakeLists.txt" "${_TOVIRA_ROOT}/tools/settings/make_settings.cpp"
              "${_TOVIRA_ROOT}/tools/settings/SettingsFile.cpp" "${_TOVIRA_ROOT}/tools/settings/SettingsFile.h"
              "${_TOVIRA_ROOT}/tools/ScrambleKeyRules.cpp" "${_TOVIRA_ROOT}/tools/ScrambleKeyRules.h"
              "${_TOVIRA_ROOT}/base/Texts.cpp" "${_TOVIRA_ROOT}/base/Wipe.cpp" "${_TOVIRA_ROOT}/context/Scrambler.cpp")
  if(DEFINED ENV{TOVIRA_SETTINGS_TOOL})
    # Unless its sources changed since it was built: then this tree builds its own.
    set(stale "")
    foreach(source IN LISTS sources)
      if("${source}" IS_NEWER_THAN "$ENV{TOVIRA_SETTINGS_TOOL}")
        set(stale "${source}")
      endif()
    endforeach()
    if(NOT stale)
      set(${out} "$ENV{TOVIRA_SETTINGS_TOOL}" PARENT_SCOPE)
      return()
    endif()
  endif()
  set(dir "${CMAKE_BINARY_DIR}/settings-tool")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  # The machine's compiler, whatever toolchain this tree uses.
  set(host_env "${CMAKE_COMMAND}" -E env --unset=CC --unset=CXX --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS)
  if(NOT EXISTS "${dir}/CMakeCache.txt")
    # Unoptimised: it runs for a moment, and compiles in a third of the time.
    execute_process(COMMAND ${host_env} "${CMAKE_COMMAND}" -S "${_TOVIRA_ROOT}/tools/settings" -B "${dir}"
                            -DCMAKE_BUILD_TYPE=
                    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "The settings tool (tools/settings) cannot be configured:\n${log}")
    endif()
  endif()
  execute_process(COMMAND ${host_env} "${CMAKE_COMMAND}" --build "${dir}" --parallel
                  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The settings tool (tools/settings) cannot be built:\n${log}")
  endif()
  set(${out} "${dir}/make_settings" PARENT_SCOPE)
endfunction()

# tovira_generate_settings(outFile [settingsFile]): settingsFile defaults to
# TOVIRA_SETTINGS; the launcher's Version.rc and Logo.rc and the updater's
# UpdaterVersion.rc are written beside outFile.
function(tovira_generate_settings outFile)
  if(ARGC GREATER 1)
    set(TOVIRA_SETTINGS "${ARGV1}")
  endif()
  if(NOT EXISTS "${TOVIRA_SETTINGS}")
    message(FATAL_ERROR "Settings file ${TOVIRA_SETTINGS} does not exist")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOVIRA_SETTINGS}")
  _tovira_settings_tool(tool)
  get_filename_component(outDir "${outFile}" DIRECTORY)
  file(MAKE_DIRECTORY "${outDir}")
  execute_process(COMMAND "${tool}" "${TOVIRA_SETTINGS}" "${outFile}" "${outDir}/Version.rc" "${outDir}/Logo.rc"
                          "${outDir}/UpdaterVersion.rc"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE reason)
  string(REGEX MATCHALL "warning: [^\n]*" warnings "${said}")
  foreach(warning IN LISTS warnings)
    string(REGEX REPLACE "^warning: " "" warning "${warning}")
    message(WARNING "Settings file ${TOVIRA_SETTINGS}: ${warning}")
  endforeach()
  if(NOT rc EQUAL 0)
    string(STRIP "${reason}" reason)
    message(FATAL_ERROR "Settings file ${TOVIRA_SETTINGS}: ${reason}")
  endif()
  # The firm's UpgradeCode, as packaging/make_msi.py derives it (its
  # NAMESPACE): the updater finds through it whether the launcher came by MSI.
  string(REGEX MATCH "firm: [^\n]*" firm "${said}")
  string(REGEX REPLACE "^firm: " "" firm "${firm}")
  string(UUID upgradeCode NAMESPACE 6f1c9a52-3d7e-4b8a-9e21-54b0c7d3a1f4 NAME "UpgradeCode|${firm}" TYPE SHA1 UPPER)
  file(CONFIGURE OUTPUT "${outDir}/UpgradeCode.h"
       CONTENT "// Generated from the build's settings file; do not edit.\n#define TOVIRA_UPGRADE_CODE Text(\"{${upgradeCode}}\")\n")
  # The logo's bytes go into the exe: a change of the file builds again (the
  # resource compiler's dependency scan does not see it).
  string(REGEX MATCHALL "depends: [^\n]*" depends "${said}")
  foreach(logo IN LISTS depends)
    string(REGEX REPLACE "^depends: " "" logo "${logo}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${logo}")
    set_property(SOURCE "${outDir}/Logo.rc" PROPERTY OBJECT_DEPENDS "${logo}")
  endforeach()
endfunction()
