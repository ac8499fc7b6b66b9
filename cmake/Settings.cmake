# Reads the build's settings file (INI, section [Degerler]) and generates the
# source that holds them. The three addresses are written scrambled only.
# A settings file that cannot be used stops the configure step.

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
  file(STRINGS "${TOVIRA_SETTINGS}" lines)
  set(section "")
  foreach(line IN LISTS lines)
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
      _tovira_fail("[Degerler]" "line is not key = value: ${line}")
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
  # The request digits go on the wire scrambled and unencoded: each must
  # scramble into a byte that may stand as it is in a request target.
  set(forbidden 34 35 37 60 62 92 94 96 123 124 125)
  foreach(digit RANGE 48 57)
    math(EXPR b "${digit} ^ ${high}")
    list(FIND forbidden ${b} at)
    if(b LESS_EQUAL 32 OR b GREATER 126 OR NOT at EQUAL -1)
      math(EXPR d "${digit} - 48")
      _tovira_fail(ScrambleKey "scrambles the digit ${d} into byte ${b}, which cannot stand unescaped in an HTTP request target")
    endif()
  endforeach()

  # Replies are trimmed before they are revealed: letters that scramble into
  # a byte of 32 or less vanish from either end of a reply. Allowed, but worth
  # a word, since such a key cuts the "h" off "http://".
  set(lost "")
  foreach(letter RANGE 65 122)
    if(letter GREATER 90 AND letter LESS 97)
      continue()
    endif()
    math(EXPR b "${letter} ^ ${high}")
    if(b LESS_EQUAL 32)
      string(ASCII ${letter} ch)
      string(APPEND lost "${ch}")
    endif()
  endforeach()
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
    _tovira_fail(SignInProcedure "is not an identifier (letters, digits, underscore, optionally schema-qualified with dots): ${S_SignInProcedure}")
  endif()

  foreach(limit HttpConnectTimeout HttpRequestTimeout)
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
  math(EXPR connectMs "${S_HttpConnectTimeout} * 1000")
  math(EXPR requestMs "${S_HttpRequestTimeout} * 1000")

  foreach(key ConnectionInfoUrl WebBaseUrl VersionUrl)
    _tovira_bytes_literal("${S_${key}}" ${high} L_${key})
  endforeach()
  foreach(key FirmCode BuildStamp UpdaterAccessWord SignInProcedure SessionPage)
    _tovira_bytes_literal("${S_${key}}" 0 L_${key})
  endforeach()

  file(WRITE "${outFile}.tmp"
"// Generated from the build's settings file; do not edit.
#include \"app/Degerler.h\"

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
")
  file(COPY_FILE "${outFile}.tmp" "${outFile}" ONLY_IF_DIFFERENT)
  file(REMOVE "${outFile}.tmp")
endfunction()
