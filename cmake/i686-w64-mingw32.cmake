# Cross-build for 32-bit Windows, the shipped installer's architecture; tests run through 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
