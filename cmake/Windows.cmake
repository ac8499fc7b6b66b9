# The product: ToviraB2b.exe, a static 32-bit GUI program, and the test
# programs that run beside it under Wine.
file(GLOB TOVIRA_WIN_SOURCES CONFIGURE_DEPENDS
  app/*_win.cpp ui/*.cpp platform/win32/*.cpp)
list(FILTER TOVIRA_WIN_SOURCES EXCLUDE REGEX "Logic\\.cpp$")
file(GLOB TOVIRA_WIN_RESOURCES CONFIGURE_DEPENDS ui/*.rc)

# The window and the Win32 adapters, compiled once for every exe of the tree.
add_library(tovira_win OBJECT ${TOVIRA_WIN_SOURCES})
target_link_libraries(tovira_win PUBLIC tovira_core)
target_compile_options(tovira_win PRIVATE -Wall -Wextra)

function(tovira_add_exe target settings)
  add_executable(${target} WIN32 $<TARGET_OBJECTS:tovira_win> ${TOVIRA_WIN_RESOURCES})
  target_link_libraries(${target} PRIVATE ${settings} tovira_core
    winhttp crypt32 shell32 comctl32 ole32 windowscodecs gdi32 user32 odbc32 uuid)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -municode)
endfunction()

tovira_add_exe(ToviraB2b tovira_settings)
if(TARGET tovira_settings_https)
  tovira_add_exe(ToviraB2bHttps tovira_settings_https)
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
