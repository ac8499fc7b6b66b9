# Reads the build's settings file (INI, section [Degerler]) and generates the
# source that holds them. The three addresses and the updater's access word
# are written scrambled only.
# A settings file that cannot be used stops the configure step.
include("${CMAKE_CURRENT_LIST_DIR}/ScrambleKey.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SettingsText.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SettingsLogo.cmake")

function(_tovira_fail key reason)
  message(FATAL_ERROR "Settings file ${TOVIRA_SETTINGS}: ${key}: ${reason}")
endfunction()

# Bytes of a value as a C string literal of hex escapes, each XOR'd with xorByte.
function(_tovira_bytes_literal value xorByte out)
  string(HEX "${value}" hex)
  string(LENGTH "${hex}" hexLen)
  set(literal "")
  set(i 0)
  while(i LESS hexLen)
    string(SUBSTRING "${hex}" ${i} 2 pair)
    math(EXPR byte "0x${pair} ^ ${xorByte}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" byte "${byte}")
    string(LENGTH "${byte}" byteLen)
    if(byteLen LESS 2)
      set(byte "0${byte}")
    endif()
    string(APPEND literal "\\x${byte}")
    math(EXPR i "${i} + 2")
  endwhile()
  math(EXPR count "${hexLen} / 2")
  # A length-carrying Text: the literal may hold zero bytes.
  set(${out} "Text(\"${literal}\", ${count})" PARENT_SCOPE)
endfunction()

# The four numbers of the file's version from the build stamp: a date
# YYYYMMDD gives YYYY,M,D,0; up to four dotted numbers are taken as they
# are; any other stamp gives 0,0,0,0 (its text still stands in the strings).
function(_tovira_version_numbers stamp out)
  if(stamp MATCHES "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])$")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    set(${out} "${CMAKE_MATCH_1},${m},${d},0" PARENT_SCOPE)
    return()
  endif()
  if(stamp MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    string(REPLACE "." ";" numbers_given "${stamp}")
    set(numbers "")
    foreach(p IN LISTS numbers_given)
      string(LENGTH "${p}" n)
      if(n GREATER 5)
        set(numbers "")
        break()
      endif()
      math(EXPR p "${p}")
      if(p GREATER 65535)
        set(numbers "")
        break()
      endif()
      list(APPEND numbers ${p})
    endforeach()
    if(numbers)
      list(LENGTH numbers n)
      while(n LESS 4)
        list(APPEND numbers 0)
        math(EXPR n "${n} + 1")
      endwhile()
      string(REPLACE ";" "," numbers "${numbers}")
      set(${out} "${numbers}" PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${out} "0,0,0,0" PARENT_SCOPE)
endfunction()

# tovira_generate_settings(outFile [settingsFile]): settingsFile defaults to
# TOVIRA_SETTINGS.
function(tovira_generate_settings outFile)
  if(ARGC GREATER 1)
    set(TOVIRA_SETTINGS "${ARGV1}")
  endif()
  if(NOT EXISTS "${TOVIRA_SETTINGS}")
    message(FATAL_ERROR "Settings file ${TOVIRA_SETTINGS} does not exist")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOVIRA_SETTINGS}")
  _tovira_read_lines("${TOVIRA_SETTINGS}" lines)
  set(section "")
  foreach(codes IN LISTS lines)
    # Bytes of the line in Windows-1254, and what could not be converted.
    string(REPLACE "|" ";" line_fields "${codes}")
    list(GET line_fields 0 codes)
    list(GET line_fields 1 bad)
    string(REPLACE "," ";" codes "${codes}")
    set(line "")
    if(NOT codes STREQUAL "")
      string(ASCII ${codes} line)
    endif()
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^[;#]")
      continue()
    endif()
    if(line MATCHES "^\\[(.*)\\]$")
      set(section "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(NOT section STREQUAL "Degerler")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z]+)[ \t]*=(.*)$")
      _tovira_shown("${line}" shown)
      _tovira_fail("[Degerler]" "line is not key = value: ${shown}")
    endif()
    if(NOT bad STREQUAL "")
      string(REPLACE "," ";" bad "${bad}")
      string(ASCII ${bad} bad)
      _tovira_fail(${CMAKE_MATCH_1} "${bad}")
    endif()
    string(STRIP "${CMAKE_MATCH_2}" value)
    set(S_${CMAKE_MATCH_1} "${value}")
    set(S_${CMAKE_MATCH_1}_SET TRUE)
  endforeach()

  foreach(key ConnectionInfoUrl WebBaseUrl VersionUrl FirmCode BuildStamp ScrambleKey
              UpdaterAccessWord SignInProcedure SessionPage)
    if(NOT S_${key}_SET)
      _tovira_fail(${key} "missing in section [Degerler]")
    endif()
  endforeach()
  foreach(key ConnectionInfoUrl WebBaseUrl VersionUrl FirmCode BuildStamp SessionPage)
    if(S_${key} STREQUAL "")
      _tovira_fail(${key} "is empty")
    endif()
  endforeach()

  # ScrambleKey: decimal or 0x-hex, 0..65535.
  if(S_ScrambleKey MATCHES "^0[xX]([0-9A-Fa-f]+)$")
    math(EXPR key "0x${CMAKE_MATCH_1}")
  elseif(S_ScrambleKey MATCHES "^[0-9]+$")
    string(LENGTH "${S_ScrambleKey}" digits)
    if(digits GREATER 5)
      _tovira_fail(ScrambleKey "is out of range 0..65535: ${S_ScrambleKey}")
    endif()
    math(EXPR key "${S_ScrambleKey}")
  else()
    _tovira_fail(ScrambleKey "is not a number (decimal or 0x-hex): ${S_ScrambleKey}")
  endif()
  if(key GREATER 65535)
    _tovira_fail(ScrambleKey "is out of range 0..65535: ${S_ScrambleKey}")
  endif()
  math(EXPR high "(${key} >> 8) & 255")
  tovira_scramble_key_refusal(${high} refusal)
  if(NOT refusal STREQUAL "")
    _tovira_fail(ScrambleKey "${refusal}")
  endif()
  # Allowed, but worth a word, since such a key cuts the "h" off "http://".
  tovira_scramble_key_lost_letters(${high} lost)
  if(NOT lost STREQUAL "")
    message(WARNING "Settings file ${TOVIRA_SETTINGS}: ScrambleKey: the letters \"${lost}\" scramble into bytes of 32 or less; "
                    "at either end of a reply of the configuration service they are lost in trimming")
  endif()

  if(NOT S_UpdaterAccessWord MATCHES "^[A-Za-z0-9]+$")
    _tovira_fail(UpdaterAccessWord "must be 18 ASCII letters and digits")
  endif()
  string(LENGTH "${S_UpdaterAccessWord}" len)
  if(NOT len EQUAL 18)
    _tovira_fail(UpdaterAccessWord "must be 18 ASCII letters and digits, has ${len} characters")
  endif()
  if(NOT S_SignInProcedure MATCHES "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$")
    _tovira_shown("${S_SignInProcedure}" shown)
    _tovira_fail(SignInProcedure "is not an identifier (letters, digits, underscore, optionally schema-qualified with dots): ${shown}")
  endif()

  # Over plain HTTP the replies, the database password among them, cross the
  # network only scrambled: allowed, as on the loopback, but worth a word.
  foreach(key ConnectionInfoUrl WebBaseUrl VersionUrl)
    string(TOLOWER "${S_${key}}" address)
    if(NOT address MATCHES "^http://([^/?#]*)")
      continue()
    endif()
    string(REGEX REPLACE "^.*@" "" host "${CMAKE_MATCH_1}")
    if(host MATCHES "^\\[([0-9a-f:.]*)\\]")
      set(host "${CMAKE_MATCH_1}")
    else()
      string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
    endif()
    if(host STREQUAL "localhost" OR host STREQUAL "::1" OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
      continue()
    endif()
    _tovira_shown("${host}" shown)
    message(WARNING "Settings file ${TOVIRA_SETTINGS}: ${key}: is a plain http:// address outside the loopback (${shown}); "
                    "the configuration service's replies, the database password among them, cross the network only "
                    "scrambled. Move the service to https:// (see the README).")
  endforeach()

  foreach(limit HttpConnectTimeout HttpRequestTimeout SignInTimeout)
    if(NOT S_${limit}_SET)
      continue()
    endif()
    if(NOT S_${limit} MATCHES "^[0-9][0-9]?[0-9]?[0-9]?$" OR S_${limit} EQUAL 0 OR S_${limit} GREATER 3600)
      _tovira_fail(${limit} "must be a whole number of seconds from 1 to 3600: ${S_${limit}}")
    endif()
  endforeach()
  if(NOT S_HttpConnectTimeout_SET)
    set(S_HttpConnectTimeout 10)
  endif()
  if(NOT S_HttpRequestTimeout_SET)
    set(S_HttpRequestTimeout 30)
  endif()
  if(NOT S_SignInTimeout_SET)
    set(S_SignInTimeout 30)
  endif()
  math(EXPR connectMs "${S_HttpConnectTimeout} * 1000")
  math(EXPR requestMs "${S_HttpRequestTimeout} * 1000")

  foreach(key ConnectionInfoUrl WebBaseUrl VersionUrl UpdaterAccessWord)
    _tovira_bytes_literal("${S_${key}}" ${high} L_${key})
  endforeach()
  foreach(key FirmCode BuildStamp SignInProcedure SessionPage)
    _tovira_bytes_literal("${S_${key}}" 0 L_${key})
  endforeach()

  file(WRITE "${outFile}.tmp"
"// Generated from the build's settings file; do not edit.
#include \"shared/Degerler.h\"

const TDegerler Degerler{
    ${L_ConnectionInfoUrl},
    ${L_WebBaseUrl},
    ${L_VersionUrl},
    ${L_FirmCode},
    ${L_BuildStamp},
    ${key},
    ${L_UpdaterAccessWord},
    ${L_SignInProcedure},
    ${L_SessionPage},
};

const THttpLimits HttpLimits{${connectMs}, ${requestMs}};
const TDatabaseLimits DatabaseLimits{${S_SignInTimeout}};
")
  file(COPY_FILE "${outFile}.tmp" "${outFile}" ONLY_IF_DIFFERENT)
  file(REMOVE "${outFile}.tmp")

  # The exe's version resource, beside it: what Windows shows in the file's
  # properties.
  _tovira_version_numbers("${S_BuildStamp}" numbers)
  _tovira_rc_wide("${S_BuildStamp}" R_BuildStamp)
  _tovira_rc_wide("${S_FirmCode}" R_FirmCode)
  get_filename_component(outDir "${outFile}" DIRECTORY)
  file(WRITE "${outDir}/Version.rc.tmp"
"// Generated from the build's settings file; do not edit.
#include <winver.h>

LANGUAGE 0x1F, 1
VS_VERSION_INFO VERSIONINFO
FILEVERSION ${numbers}
PRODUCTVERSION ${numbers}
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"041F04B0\"
    BEGIN
      VALUE \"Comments\", ${R_FirmCode}
      VALUE \"FileDescription\", L\"Tovira B2b\"
      VALUE \"FileVersion\", ${R_BuildStamp}
      VALUE \"InternalName\", L\"ToviraB2b\"
      VALUE \"OriginalFilename\", L\"ToviraB2b.exe\"
      VALUE \"ProductName\", L\"Tovira B2b\"
      VALUE \"ProductVersion\", ${R_BuildStamp}
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x041F, 1200
  END
END
")
  file(COPY_FILE "${outDir}/Version.rc.tmp" "${outDir}/Version.rc" ONLY_IF_DIFFERENT)
  file(REMOVE "${outDir}/Version.rc.tmp")

  # The firm's logo, or the firm code for the mark drawn instead.
  tovira_settings_logo("${TOVIRA_SETTINGS}" "${S_LogoFile}" "${S_LogoFile_SET}" "${R_FirmCode}" "${outDir}")
endfunction()
