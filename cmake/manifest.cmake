# A program's manifest names the processor it is built for: written for x86 (the shipped
# build), generated for amd64 in the 64-bit build, where Windows would otherwise bind the
# program to the 32-bit common controls and refuse to start it. Its @names@ are the release's
# identity.
#   cv_generate_manifest(<source manifest> <output manifest>)
function(cv_generate_manifest source output)
  file(READ ${source} manifest)
  string(CONFIGURE "${manifest}" manifest @ONLY)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    string(REPLACE "processorArchitecture=\"x86\"" "processorArchitecture=\"amd64\"" manifest "${manifest}")
  endif()
  file(GENERATE OUTPUT ${output} CONTENT "${manifest}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
