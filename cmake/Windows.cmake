# The product: ToviraB2b.exe, a static 32-bit GUI program, and the test
# programs that run beside it under Wine.
# The wiring is a library of its own, so that a test program can run it too;
# each program links it with the settings it is built for.
add_library(tovira_wiring STATIC app/Wiring_win.cpp)
target_link_libraries(tovira_wiring PUBLIC tovira_app tovira_ui tovira_login tovira_win32 tovira_odbc)
target_compile_options(tovira_wiring PRIVATE -Wall -Wextra)

add_executable(ToviraB2b WIN32 app/Main_win.cpp ui/Anamen.rc
  "${CMAKE_BINARY_DIR}/generated/Version.rc"   # from the settings: version, firm code
  "${CMAKE_BINARY_DIR}/generated/Logo.rc")     # and the firm's logo
target_link_libraries(ToviraB2b PRIVATE tovira_wiring tovira_settings)
# The resource compiler's dependency scan sees #includes only.
set_source_files_properties(ui/Anamen.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/ui/pictures/ToviraB2b.ico;${CMAKE_SOURCE_DIR}/ui/Anamen.manifest")
target_link_options(ToviraB2b PRIVATE -static -static-libgcc -static-libstdc++ -municode)
# Shipped stripped: the symbols of the static runtime are most of an unstripped exe.
target_link_options(ToviraB2b PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
target_compile_options(ToviraB2b PRIVATE -Wall -Wextra)

# The tests' HTTPS build: the same program and wiring with the second
# settings file.
if(TARGET tovira_settings_https)
  add_executable(ToviraB2bHttps WIN32 app/Main_win.cpp ui/Anamen.rc "${CMAKE_BINARY_DIR}/generated/https/Version.rc"
                 "${CMAKE_BINARY_DIR}/generated/https/Logo.rc")
  target_link_libraries(ToviraB2bHttps PRIVATE tovira_wiring tovira_settings_https)
  target_link_options(ToviraB2bHttps PRIVATE -static -static-libgcc -static-libstdc++ -municode
                      $<$<CONFIG:Release,MinSizeRel>:-s>)
  set_target_properties(ToviraB2bHttps PROPERTIES OUTPUT_NAME ToviraB2b
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/https")
endif()

# Windows-side helper programs of the tests (inspection, recorders).
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/CMakeLists.txt")
  add_subdirectory(tests/wine)
endif()

# Windows-side programs of the demo (the browser stand-ins).
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/demo/wine/CMakeLists.txt")
  add_subdirectory(demo/wine)
endif()
