# The firm's logo on the login window, from the optional settings key
# LogoFile: a 32-bit bitmap with alpha (BMP) of 183 x 125 pixels, white
# behind the mark, as the window's place for it takes it. A path that is not
# absolute is taken from the settings file's folder. Without the key the
# window draws a mark of its own with the firm code under it.
# Writes <outDir>/Logo.rc: the firm code for the drawn mark, and the logo's
# bytes when given (ui/PictureIds.h names both).

# Little-endian number of `bytes` bytes at `offset` of a hex dump.
function(_tovira_le hex offset bytes out)
  set(value 0)
  math(EXPR last "${offset} + ${bytes} - 1")
  foreach(i RANGE ${last} ${offset} -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 pair)
    math(EXPR value "${value} * 256 + 0x${pair}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# tovira_settings_logo(settingsFile logoValue isSet firmCodeRc outDir)
function(tovira_settings_logo settingsFile logo isSet firmCodeRc outDir)
  set(lines "// Generated from the build's settings file; do not edit.
#include \"ui/PictureIds.h\"

STRINGTABLE
BEGIN
  IDS_FIRM_CODE, ${firmCodeRc}
END
")
  if(isSet)
    set(kind "a 32-bit bitmap with alpha (BMP) of 183 x 125 pixels")
    if(logo STREQUAL "")
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: is empty; leave the key out for the drawn mark, "
                          "or name ${kind}")
    endif()
    get_filename_component(base "${settingsFile}" DIRECTORY)
    get_filename_component(path "${logo}" ABSOLUTE BASE_DIR "${base}")
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: no file ${path}")
    endif()
    if(path MATCHES "[\"\\\\]")
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: the path may not hold \" or \\: ${path}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(SIZE "${path}" size)
    file(READ "${path}" hex LIMIT 54 HEX)
    string(SUBSTRING "${hex}" 0 4 magic)
    string(LENGTH "${hex}" hexLength)
    if(NOT magic STREQUAL "424d" OR hexLength LESS 108)
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: ${path} is not a BMP file; the logo is ${kind}")
    endif()
    _tovira_le("${hex}" 10 4 pixelsAt)
    _tovira_le("${hex}" 14 4 headerSize)
    _tovira_le("${hex}" 18 4 width)
    _tovira_le("${hex}" 22 4 height)
    _tovira_le("${hex}" 28 2 bits)
    _tovira_le("${hex}" 30 4 compression)
    if(height GREATER 2147483647)  # top-down rows: a negative height
      math(EXPR height "4294967296 - ${height}")
    endif()
    if(headerSize LESS 40)
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: ${path} is an old OS/2 bitmap; the logo is ${kind}")
    endif()
    if(NOT bits EQUAL 32 OR NOT (compression EQUAL 0 OR compression EQUAL 3))
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: ${path} has ${bits} bits per pixel "
                          "(compression ${compression}); the logo is ${kind}, uncompressed")
    endif()
    if(NOT width EQUAL 183 OR NOT height EQUAL 125)
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: ${path} is ${width} x ${height} pixels; "
                          "the logo is ${kind}, drawn at its own size")
    endif()
    math(EXPR needed "${pixelsAt} + 183 * 125 * 4")
    if(size LESS needed)
      message(FATAL_ERROR "Settings file ${settingsFile}: LogoFile: ${path} is cut short (${size} bytes, its pixels "
                          "need ${needed})")
    endif()
    string(APPEND lines "
IDR_FIRM_LOGO RCDATA \"${path}\"
")
  endif()
  file(WRITE "${outDir}/Logo.rc.tmp" "${lines}")
  file(COPY_FILE "${outDir}/Logo.rc.tmp" "${outDir}/Logo.rc" ONLY_IF_DIFFERENT)
  file(REMOVE "${outDir}/Logo.rc.tmp")
  if(isSet)
    # The resource compiler's dependency scan does not see the logo file.
    set_property(SOURCE "${outDir}/Logo.rc" PROPERTY OBJECT_DEPENDS "${path}")
  endif()
endfunction()
