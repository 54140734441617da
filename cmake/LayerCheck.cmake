# Fails when a source includes a folder that its layer's entry in Layers.cmake leaves out.
# Run as: cmake -DROOT=<source root> [-DSTAMP=<file to touch>] -P LayerCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(failures "")
foreach(layer ${RAV_LAYERS})
  file(GLOB_RECURSE files RELATIVE ${ROOT}
    ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.cpp
    ${ROOT}/${layer}/*.l ${ROOT}/${layer}/*.y ${ROOT}/${layer}/*.def)
  foreach(f ${files})
    string(REGEX MATCH "^[^/]+/[^/]+" unit "${f}")
    # A group's own entry, where its folder has groups.
    list(FIND RAV_GROUPED_LAYERS ${layer} isGrouped)
    set(unitAllowed "")
    if(NOT isGrouped EQUAL -1)
      set(unitAllowed ${RAV_LAYER_${unit}})
    endif()
    file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" inc "${line}")
      string(REGEX MATCH "^[^/]+" top "${inc}")
      # An adapter library's own include root stands for its folder.
      set(path "${inc}")
      list(FIND RAV_INCLUDE_ROOTS ${top} isRoot)
      if(NOT isRoot EQUAL -1)
        set(path "libs/${inc}")
        set(top libs)
      endif()
      list(FIND RAV_LAYERS ${top} known)
      if(known EQUAL -1)
        continue()  # the standard library, generated paths of no layer, tests
      endif()
      set(ok FALSE)
      if(top STREQUAL layer)
        if(isGrouped EQUAL -1 OR layer STREQUAL "platform" OR path MATCHES "^${unit}/")
          set(ok TRUE)
        endif()
      endif()
      foreach(allowed ${RAV_LAYER_${layer}} ${unitAllowed})
        if(allowed STREQUAL top OR path MATCHES "^${allowed}/")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND failures "  ${f} includes ${inc}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes against the layer table (cmake/Layers.cmake):\n${failures}")
endif()

# The access libraries reach the platform only through their seam: no raw system calls of the
# platform, no names of the hypervisor's libraries called, no platform paths in their sources.
set(rav_platform_calls
  "(^|[^A-Za-z0-9_])(ioctl|popen|system|scandir|readlink)[ \t]*\\("
  "(vmk_|Vmkuser)[A-Za-z0-9_]*[ \t]*\\("
  "\"/(dev|proc|sys)/"
  "/etc/vmware"
  "/usr/libexec")
file(GLOB_RECURSE adapter_files RELATIVE ${ROOT}
  ${ROOT}/libs/quarrix_*/*.h ${ROOT}/libs/quarrix_*/*.cpp ${ROOT}/libs/quarrix_*/*.def)
set(platform_failures "")
foreach(f ${adapter_files})
  foreach(pattern ${rav_platform_calls})
    file(STRINGS ${ROOT}/${f} hits REGEX "${pattern}")
    foreach(hit ${hits})
      string(STRIP "${hit}" hit)
      string(APPEND platform_failures "  ${f} reaches the platform directly: ${hit}\n")
    endforeach()
  endforeach()
endforeach()
if(platform_failures)
  message(FATAL_ERROR "platform calls outside the seam (libs/itplatform):\n${platform_failures}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
