# Test programs are Windows executables; ctest runs them through Wine in the build's own prefix,
# a 64-bit prefix for a 64-bit tree.
set(CV_WINE_ROOT "${CMAKE_BINARY_DIR}/wine")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CV_WINE_ARCH win64)
else()
  set(CV_WINE_ARCH win32)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env CV_WINE_ARCH=${CV_WINE_ARCH} "${CMAKE_SOURCE_DIR}/tools/wine-run.sh")

# cv_add_test(name SOURCES ... [LIBRARIES ...] [FRESH_PREFIX | OWN_PREFIX] [LOCALES locale...] [ARGS ...])
# FRESH_PREFIX runs the program serially in a prefix of its own (for tests that change the
# machine). OWN_PREFIX runs it in a lasting prefix and on a virtual display of its own, beside
# the others: tests that read the focus must not have it taken by the windows of other test
# programs, and both Wine's foreground window (one per prefix) and the X server's focus (one per
# display) can be. LOCALES runs it once per Unix locale, which Wine takes as the user's default.
function(cv_add_test name)
  cmake_parse_arguments(T "FRESH_PREFIX;OWN_PREFIX" "" "SOURCES;LIBRARIES;LOCALES;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE cv_gtest ${T_LIBRARIES})
  set(env "CV_WINE_ROOT=${CV_WINE_ROOT}")
  if(T_FRESH_PREFIX)
    list(APPEND env "CV_FRESH_PREFIX=1")
  endif()
  if(NOT T_LOCALES)
    set(T_LOCALES "-")
  endif()
  foreach(locale IN LISTS T_LOCALES)
    set(test_name ${name})
    set(test_env ${env})
    if(NOT locale STREQUAL "-")
      set(test_name ${name}.${locale})
      list(APPEND test_env "LC_ALL=${locale}" "CV_TEST_LOCALE=${locale}")
    endif()
    if(T_OWN_PREFIX)
      list(APPEND test_env "CV_PREFIX=${test_name}" "CV_OWN_DISPLAY=1")
    endif()
    add_test(NAME ${test_name} COMMAND ${name} ${T_ARGS})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT 300)
    if(T_FRESH_PREFIX)
      set_tests_properties(${test_name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
