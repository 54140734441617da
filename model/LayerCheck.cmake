# Fails when a source of model/ includes output/, dispatch/ or the front end beyond its
# containers: the model reaches the firmware only through its data interfaces and never prints.
# Run as: cmake -DROOT=<source root> -DSTAMP=<file to touch> -P LayerCheck.cmake
file(GLOB files ${ROOT}/model/*.h ${ROOT}/model/*.cpp)
foreach(f ${files})
  file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](output|dispatch|commands|itcommands)/")
  file(STRINGS ${f} frontend REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]frontend/")
  list(FILTER frontend EXCLUDE REGEX "frontend/model/(ArrayList|List)\\.h")
  if(hits OR frontend)
    message(FATAL_ERROR "${f} includes a higher layer (${hits}${frontend}); model/ never prints")
  endif()
endforeach()
file(TOUCH ${STAMP})
