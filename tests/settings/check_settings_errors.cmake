cmake_policy(SET CMP0007 NEW)
# Configures a tiny project per case and checks that an unusable settings file
# stops the configure step with a message naming the key and the reason.
set(good
"[Degerler]
ConnectionInfoUrl = http://127.0.0.1:1/a?No=
WebBaseUrl = http://127.0.0.1:1/b?No=
VersionUrl = http://127.0.0.1:1/c?No=
FirmCode = Brevanis
BuildStamp = 20160331
ScrambleKey = 0x7000
UpdaterAccessWord = abcdefghij12345678
SignInProcedure = dbo.sp_Giris
SessionPage = Oturum.aspx
")

# name | line replaced (regex) | replacement | expected message part
set(cases
  "ok|^$||"
  "missing key|SessionPage = Oturum.aspx||SessionPage: missing"
  "key not a number|ScrambleKey = 0x7000|ScrambleKey = abc|ScrambleKey: is not a number"
  "key out of range|ScrambleKey = 0x7000|ScrambleKey = 70000|ScrambleKey: is out of range"
  "key scrambles digit into space|ScrambleKey = 0x7000|ScrambleKey = 0x1000|ScrambleKey: scrambles the digit 0 into byte 32"
  "key scrambles digit into percent|ScrambleKey = 0x7000|ScrambleKey = 0x1500|ScrambleKey: scrambles the digit 0 into byte 37"
  "key zero leaves digits alone|ScrambleKey = 0x7000|ScrambleKey = 0|"
  "decimal key|ScrambleKey = 0x7000|ScrambleKey = 28672|"
  "access word too short|UpdaterAccessWord = abcdefghij12345678|UpdaterAccessWord = abc|UpdaterAccessWord: must be 18"
  "access word not alphanumeric|UpdaterAccessWord = abcdefghij12345678|UpdaterAccessWord = abcdefghij1234567-|UpdaterAccessWord: must be 18"
  "procedure not identifier|SignInProcedure = dbo.sp_Giris|SignInProcedure = sp_Giris'--|SignInProcedure: is not an identifier"
  "procedure with space|SignInProcedure = dbo.sp_Giris|SignInProcedure = sp Giris|SignInProcedure: is not an identifier"
  "timeout not a number|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nHttpConnectTimeout = ten|HttpConnectTimeout: must be a whole number"
  "sign-in limit of zero|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nSignInTimeout = 0|SignInTimeout: must be a whole number"
  "sign-in limit set|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nSignInTimeout = 5|"
)

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 from)
  list(GET parts 2 to)
  list(GET parts 3 expected)
  string(REPLACE "\\n" "\n" to "${to}")
  if(from STREQUAL "^$")
    set(content "${good}")
  else()
    string(REPLACE "${from}" "${to}" content "${good}")
  endif()
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(dir "${WORK_DIR}/${id}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/settings.ini" "${content}")
  file(WRITE "${dir}/CMakeLists.txt"
"cmake_minimum_required(VERSION 3.25)
project(settings_case NONE)
set(TOVIRA_SETTINGS \"${dir}/settings.ini\")
include(\"${SOURCE_DIR}/cmake/Settings.cmake\")
tovira_generate_settings(\"${dir}/out/Settings.cpp\")
")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: expected success, got: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${name}: expected a failure naming '${expected}', configure succeeded")
    math(EXPR failures "${failures} + 1")
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: expected '${expected}' in: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} settings case(s) failed")
endif()
