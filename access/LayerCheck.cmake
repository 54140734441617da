# Fails when a source of access/ or firmware/ includes output/: firmware access never prints.
# Run as: cmake -DROOT=<source root> -DSTAMP=<file to touch> -P LayerCheck.cmake
file(GLOB files ${ROOT}/access/*.h ${ROOT}/access/*.cpp ${ROOT}/firmware/*.h ${ROOT}/firmware/*.cpp)
foreach(f ${files})
  file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]output/")
  if(hits)
    message(FATAL_ERROR "${f} includes output/ (${hits}); access/ and firmware/ never print")
  endif()
endforeach()
file(TOUCH ${STAMP})
