# The release's identity, in one place: the next release raises CV_PRODUCT_VERSION here and
# nothing else. The version label (7.04d: the minor version in two digits, the build as a
# letter), the product's title, the installer's file name, the version blocks and the values of
# the Uninstall key follow from it; the tests take their expected values from it too.
set(CV_PRODUCT_VERSION 7.4.4.1)      # the product program's file version
set(CV_INSTALLER_VERSION 2.4.0.1)    # the installer's own
set(CV_MAKER_NAME "Corvenna")
set(CV_PRODUCT_NAME "Veltrano")

# What follows from the four.
string(REPLACE "." ";" cv_parts ${CV_PRODUCT_VERSION})
list(GET cv_parts 0 cv_major)
list(GET cv_parts 1 cv_minor)
list(GET cv_parts 2 cv_build)
list(GET cv_parts 3 cv_revision)
if(cv_minor GREATER 99 OR cv_build LESS 1 OR cv_build GREATER 26)
  message(FATAL_ERROR "CV_PRODUCT_VERSION ${CV_PRODUCT_VERSION}: the label takes a minor version below 100 and a build from 1 (a) to 26 (z)")
endif()
math(EXPR cv_letter_index "${cv_build} - 1")
string(SUBSTRING "abcdefghijklmnopqrstuvwxyz" ${cv_letter_index} 1 cv_letter)
math(EXPR cv_minor_digits "100 + ${cv_minor}")
string(SUBSTRING ${cv_minor_digits} 1 2 cv_minor_digits)
set(CV_PRODUCT_LABEL "${cv_major}.${cv_minor_digits}${cv_letter}")
set(CV_PRODUCT_TITLE "${CV_PRODUCT_NAME} ${CV_PRODUCT_LABEL}")
set(CV_PRODUCT_KEY_NAME "${CV_PRODUCT_NAME} ${cv_major}")
set(CV_APPLICATION_ID "${CV_PRODUCT_NAME}${cv_major}")
string(REPLACE "." ", " CV_PRODUCT_VERSION_COMMAS ${CV_PRODUCT_VERSION})
math(EXPR CV_PRODUCT_VERSION_NUMBER
  "(${cv_major} << 48) | (${cv_minor} << 32) | (${cv_build} << 16) | ${cv_revision}" OUTPUT_FORMAT HEXADECIMAL)

string(REPLACE "." ";" cv_parts ${CV_INSTALLER_VERSION})
list(GET cv_parts 0 cv_major)
list(GET cv_parts 1 cv_minor)
math(EXPR cv_minor_digits "100 + ${cv_minor}")
string(SUBSTRING ${cv_minor_digits} 1 2 cv_minor_digits)
set(CV_INSTALLER_LABEL "${cv_major}.${cv_minor_digits}")
string(REPLACE "." ", " CV_INSTALLER_VERSION_COMMAS ${CV_INSTALLER_VERSION})
list(GET cv_parts 2 cv_build)
list(GET cv_parts 3 cv_revision)
math(EXPR CV_INSTALLER_VERSION_NUMBER
  "(${cv_major} << 48) | (${cv_minor} << 32) | (${cv_build} << 16) | ${cv_revision}" OUTPUT_FORMAT HEXADECIMAL)
set(CV_INSTALLER_NAME "Install${CV_PRODUCT_NAME}${CV_PRODUCT_LABEL}")
