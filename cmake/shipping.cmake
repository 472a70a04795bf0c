# The programs that ship (the installer and the uninstaller) leave the link stripped and signed:
# their debug information in ${PROJECT_BINARY_DIR}/debug, an unsigned copy in the folder
# "unsigned" beside them. The maker's certificate is the one the environment names at the first
# configuration; without one, the build makes a throw-away authority and signs with it.
#   cv_ship_program(<target>)
set(CV_SIGNING_PKCS12 "$ENV{CV_SIGNING_PKCS12}" CACHE FILEPATH
  "The code-signing certificate and key (PKCS#12); empty for a throw-away test authority")
set(CV_SIGNING_PASSWORD_FILE "$ENV{CV_SIGNING_PASSWORD_FILE}" CACHE FILEPATH
  "The file that holds the PKCS#12 file's password")
set(CV_SIGNING_TIMESTAMP_URL "$ENV{CV_SIGNING_TIMESTAMP_URL}" CACHE STRING
  "An RFC 3161 timestamp server; empty for none")

if(CV_SIGNING_PKCS12)
  if(NOT CV_SIGNING_PASSWORD_FILE)
    message(FATAL_ERROR "CV_SIGNING_PKCS12 is set: CV_SIGNING_PASSWORD_FILE must name the file of its password.")
  endif()
  set(cv_signing_pkcs12 ${CV_SIGNING_PKCS12})
  set(cv_signing_password ${CV_SIGNING_PASSWORD_FILE})
  set(cv_signing_authority "")
  add_custom_target(cv_signer)
else()
  set(signing_folder ${PROJECT_BINARY_DIR}/signing)
  set(cv_signing_pkcs12 ${signing_folder}/test-signer.p12)
  set(cv_signing_password ${signing_folder}/test-signer.password)
  set(cv_signing_authority ${signing_folder}/test-ca.pem)
  add_custom_command(
    OUTPUT ${cv_signing_pkcs12} ${cv_signing_password} ${cv_signing_authority}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make-test-signer.sh ${signing_folder}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-test-signer.sh
    COMMENT "Making a throw-away code-signing authority")
  add_custom_target(cv_signer DEPENDS ${cv_signing_pkcs12} ${cv_signing_password} ${cv_signing_authority})
endif()

# The signing time, checked on every build: a new commit signs again.
set(cv_signing_time ${PROJECT_BINARY_DIR}/signing/time)
add_custom_target(cv_signing_time
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/signing
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/signing-time.sh ${cv_signing_time}
  BYPRODUCTS ${cv_signing_time})

function(cv_ship_program target)
  add_dependencies(${target} cv_signer cv_signing_time)
  # A new way of shipping, a new key or a new signing time ships the program again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/tools/ship-program.sh
    ${cv_signing_pkcs12} ${cv_signing_time})
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/ship-program.sh ${CMAKE_OBJCOPY} $<TARGET_FILE:${target}>
            ${PROJECT_BINARY_DIR}/debug $<TARGET_FILE_DIR:${target}>/unsigned
            ${cv_signing_pkcs12} ${cv_signing_password} ${cv_signing_time} ${CV_SIGNING_TIMESTAMP_URL}
    COMMENT "Stripping and signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
