# Cross-build for Windows with mingw-w64 (posix thread model) for the triplet of
# CMAKE_SYSTEM_PROCESSOR; included by the toolchain file of each architecture.
set(CMAKE_SYSTEM_NAME Windows)
set(cv_triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${cv_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${cv_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${cv_triplet}-windres)
set(CMAKE_AR ${cv_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${cv_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${cv_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
