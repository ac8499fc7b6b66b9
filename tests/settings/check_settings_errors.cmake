cmake_policy(SET CMP0007 NEW)
# Configures a tiny project per case and checks that an unusable settings file
# stops the configure step with a message naming the key and the reason, what
# the step warns about, and the bytes that reach the generated source.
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

# name | lines replaced | replacements (" && " between several) | expected
# message part | text expected in the generated sources (Settings.cpp, Version.rc). <XX> in a replacement is the raw byte 0xXX; a
# message part "warning:..." is a warning of a configure step that succeeds,
# "quiet:..." a text that such a step must not print.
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
  "sign-in limit set|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nSignInTimeout = 5||DatabaseLimits{5}"
  "sign-in limit by default|^$|||DatabaseLimits{30}"
  # UTF-8 is converted to Windows-1254; Ş İ ğ ü ş are DE DD F0 FC FE there.
  "turkish firm code|FirmCode = Brevanis|FirmCode = ŞirketİğüÇ||Text(\"\\xde\\x69\\x72\\x6b\\x65\\x74\\xdd\\xf0\\xfc\\xc7\", 10)"
  "turkish session page|SessionPage = Oturum.aspx|SessionPage = Oturumş.aspx||Text(\"\\x4f\\x74\\x75\\x72\\x75\\x6d\\xfe\\x2e\\x61\\x73\\x70\\x78\", 12)"
  # Scrambled with the key's high byte 0x70: ğ (F0) becomes 80, ş (FE) 8E.
  "turkish address|WebBaseUrl = http://127.0.0.1:1/b?No=|WebBaseUrl = http://127.0.0.1:1/ğş||\\x5f\\x80\\x8e\", 21)"
  "byte order mark|[Degerler] && FirmCode = Brevanis|<EF><BB><BF>[Degerler] && FirmCode = Ğ||Text(\"\\xd0\", 1)"
  "character outside windows-1254|FirmCode = Brevanis|FirmCode = Brev日|FirmCode: holds the character \"日\" (U+65E5), which has no Windows-1254 form"
  "latin-1 letter outside windows-1254|SessionPage = Oturum.aspx|SessionPage = OturumÐ.aspx|SessionPage: holds the character \"Ð\" (U+00D0)"
  "outside windows-1254 in a comment|[Degerler]|# 日本\n[Degerler]||"
  "windows line ends with turkish letters|\n && SessionPage = Oturum.aspx|<0D>\n && SessionPage = Oturumş.aspx||Text(\"\\x4f\\x74\\x75\\x72\\x75\\x6d\\xfe\\x2e\\x61\\x73\\x70\\x78\", 12)"
  "windows-1254 file|SessionPage = Oturum.aspx|SessionPage = Oturum<FE>.aspx\nFirmCode = <DE>irket||Text(\"\\x4f\\x74\\x75\\x72\\x75\\x6d\\xfe\\x2e\\x61\\x73\\x70\\x78\", 12)"
  "windows-1254 file keeps every byte|FirmCode = Brevanis|FirmCode = <80><81><9F><D0><FF>||Text(\"\\x80\\x81\\x9f\\xd0\\xff\", 5)"
  "byte order mark on a file that is not utf-8|[Degerler] && FirmCode = Brevanis|<EF><BB><BF>[Degerler] && FirmCode = <DE>|byte order mark but is not valid UTF-8"
  "utf-16 file|[Degerler]|<FF><FE>[Degerler]|the file is UTF-16"
  # Plain HTTP is allowed, with a warning unless the host is the loopback.
  "plain http outside the loopback|ConnectionInfoUrl = http://127.0.0.1:1/a?No=|ConnectionInfoUrl = http://config.firm.example/a?No=|warning:ConnectionInfoUrl: is a plain http:// address outside the loopback (config.firm.example)"
  "plain http with a user and a port|VersionUrl = http://127.0.0.1:1/c?No=|VersionUrl = HTTP://u:p@10.0.0.5:8080/c?No=|warning:VersionUrl: is a plain http:// address outside the loopback (10.0.0.5)"
  "plain http on a host that starts like the loopback|WebBaseUrl = http://127.0.0.1:1/b?No=|WebBaseUrl = http://127.0.0.1.firm.example/b?No=|warning:WebBaseUrl: is a plain http://"
  "plain http on the loopback|ConnectionInfoUrl = http://127.0.0.1:1/a?No= && WebBaseUrl = http://127.0.0.1:1/b?No=|ConnectionInfoUrl = http://localhost:8080/a?No= && WebBaseUrl = http://[::1]:8080/b?No=|quiet:plain http://"
  "https outside the loopback|ConnectionInfoUrl = http://127.0.0.1:1/a?No=|ConnectionInfoUrl = https://config.firm.example/a?No=|quiet:plain http://"
  # The updater's keys: the description's address is refused in plain http://
  # off the loopback, and its trial key is warned about.
  "update address outside the loopback|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateInfoUrl = http://paket.firm.example/g?No=|UpdateInfoUrl: is a plain http:// address outside the loopback (paket.firm.example)"
  "update address not http|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateInfoUrl = ftp://paket.firm.example/g|UpdateInfoUrl: must be an https:// address"
  "update address over https|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateInfoUrl = https://paket.firm.example/g?No=|quiet:UpdateInfoUrl"
  "no update address|^$||warning:UpdateInfoUrl: missing"
  "report address outside the loopback|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateReportUrl = http://rapor.firm.example/r|UpdateReportUrl: is a plain http:// address outside the loopback (rapor.firm.example)"
  "report address not http|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateReportUrl = rapor.firm.example/r|UpdateReportUrl: must be an https:// address"
  "report address empty, no report|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateReportUrl =|quiet:UpdateReportUrl"
  "trial key|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateAcceptUnsigned = yes|warning:UpdateAcceptUnsigned: yes"
  "trial key not yes or no|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nUpdateAcceptUnsigned = evet|UpdateAcceptUnsigned: must be yes or no"
  # The version resource: the firm code in UTF-16, the version from the stamp.
  "turkish firm code in the version resource|FirmCode = Brevanis|FirmCode = Şğ||\"Comments\", L\"\\x015e\\x011f\""
  "date stamp as the file version|^$|||FILEVERSION 2016,3,31,0"
  "dotted stamp as the file version|BuildStamp = 20160331|BuildStamp = 5.2|quiet:BuildStamp|FILEVERSION 5,2,0,0"
  "other stamp in the strings only|BuildStamp = 20160331|BuildStamp = v5-beta||FILEVERSION 0,0,0,0"
  # The firm's logo (tests/settings/make_logo.py writes the files), or the
  # firm code for the mark drawn instead of it.
  "firm code for the drawn mark|FirmCode = Brevanis|FirmCode = Şğ||IDS_FIRM_CODE, L\"\\x015e\\x011f\""
  "logo given|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = ${SOURCE_DIR}/tests/settings/logo.bmp||IDR_FIRM_LOGO RCDATA \"${SOURCE_DIR}/tests/settings/logo.bmp\""
  "no logo by default|^$||quiet:LogoFile"
  "logo empty|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile =|LogoFile: is empty"
  "logo not there|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = nowhere.bmp|LogoFile: no file"
  "logo not a bitmap|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = ${SOURCE_DIR}/ui/pictures/ToviraB2b.ico|ToviraB2b.ico is not a BMP file"
  "logo without alpha|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = ${SOURCE_DIR}/tests/settings/logo-24bit.bmp|logo-24bit.bmp has 24 bits per pixel"
  "logo of another size|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = ${SOURCE_DIR}/tests/settings/logo-small.bmp|logo-small.bmp is 12 x 8 pixels"
  "logo cut short|SessionPage = Oturum.aspx|SessionPage = Oturum.aspx\nLogoFile = ${SOURCE_DIR}/tests/settings/logo-cut.bmp|logo-cut.bmp is cut short"
  "shown in utf-8 when refused|SignInProcedure = dbo.sp_Giris|SignInProcedure = sp_Giriş|SignInProcedure: is not an identifier (letters, digits, underscore, optionally schema-qualified with dots): sp_Giriş"
)

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" row "${case}")
  list(GET row 0 name)
  list(GET row 1 from)
  list(GET row 2 to)
  list(GET row 3 expected)
  set(generated "")
  list(LENGTH row count)
  if(count GREATER 4)
    list(GET row 4 generated)
  endif()
  string(REPLACE "\\n" "\n" from "${from}")
  string(REPLACE "\\n" "\n" to "${to}")
  string(REGEX MATCHALL "<[0-9A-F][0-9A-F]>" marks "${to}")
  foreach(mark IN LISTS marks)
    string(SUBSTRING "${mark}" 1 2 digits)
    math(EXPR code "0x${digits}")
    string(ASCII ${code} byte)
    string(REPLACE "${mark}" "${byte}" to "${to}")
  endforeach()
  set(content "${good}")
  if(NOT from STREQUAL "^$")
    string(REPLACE " && " ";" from "${from}")
    string(REPLACE " && " ";" to "${to}")
    foreach(f t IN ZIP_LISTS from to)
      string(REPLACE "${f}" "${t}" content "${content}")
    endforeach()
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
  set(quiet "")
  if(expected MATCHES "^quiet:(.*)")
    set(quiet "${CMAKE_MATCH_1}")
    set(expected "")
  endif()
  set(warning "")
  if(expected MATCHES "^warning:(.*)")
    set(warning "${CMAKE_MATCH_1}")
    set(expected "")
  endif()
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: expected success, got: ${err}")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    string(FIND "${err}" "${warning}" at)
    if(NOT warning STREQUAL "" AND at EQUAL -1)
      message(SEND_ERROR "${name}: expected a warning '${warning}' in: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
    string(FIND "${err}" "${quiet}" at)
    if(NOT quiet STREQUAL "" AND NOT at EQUAL -1)
      message(SEND_ERROR "${name}: expected no '${quiet}' in: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
    if(NOT generated STREQUAL "")
      file(READ "${dir}/out/Settings.cpp" source)
      file(READ "${dir}/out/Version.rc" resource)
      string(APPEND source "${resource}")
      file(READ "${dir}/out/Logo.rc" resource)
      string(APPEND source "${resource}")
      string(FIND "${source}" "${generated}" at)
      if(at EQUAL -1)
        message(SEND_ERROR "${name}: expected '${generated}' in the generated source:\n${source}")
        math(EXPR failures "${failures} + 1")
      endif()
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
