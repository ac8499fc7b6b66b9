# The product: ToviraB2b.exe, a static 32-bit GUI program, and the test
# programs that run beside it under Wine.
file(GLOB TOVIRA_WIN_SOURCES CONFIGURE_DEPENDS
  app/*_win.cpp ui/*.cpp platform/win32/*.cpp)
list(FILTER TOVIRA_WIN_SOURCES EXCLUDE REGEX "Logic\\.cpp$")
file(GLOB TOVIRA_WIN_RESOURCES CONFIGURE_DEPENDS ui/*.rc)

add_executable(ToviraB2b WIN32 ${TOVIRA_WIN_SOURCES} ${TOVIRA_WIN_RESOURCES})
target_link_libraries(ToviraB2b PRIVATE tovira_settings tovira_core
  winhttp crypt32 shell32 comctl32 ole32 oleaut32 oleacc windowscodecs gdi32 user32 odbc32 uuid)
target_link_options(ToviraB2b PRIVATE -static -static-libgcc -static-libstdc++ -municode)
target_compile_options(ToviraB2b PRIVATE -Wall -Wextra)

# Windows-side helper programs of the tests (inspection, recorders).
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/CMakeLists.txt")
  add_subdirectory(tests/wine)
endif()

# Windows-side programs of the demo (the browser stand-ins).
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/demo/wine/CMakeLists.txt")
  add_subdirectory(demo/wine)
endif()
