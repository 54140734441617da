# The layers of the source tree: which folders a folder's sources may include.
#
# Each entry names a folder (a group of commands/, itcommands/, libs/ or platform/ stands for
# every group there) and the folders below it that its sources may include besides its own.
# Every library links exactly its layer's libraries (target_link_libraries), and
# cmake/LayerCheck.cmake fails the build when a source includes a folder its entry leaves out.
set(RAV_LAYERS base log firmware document output command frontend access model mfi dispatch commands itcommands app libs platform)

set(RAV_LAYER_base "")
set(RAV_LAYER_log base)
set(RAV_LAYER_firmware "")
# What answers are built of (the json document model, the resource catalogue and the wording in
# use, size texts): data, not printing, so the firmware-data layers fill reports with it.
set(RAV_LAYER_document base)
set(RAV_LAYER_output base log document)
set(RAV_LAYER_command base log)
set(RAV_LAYER_frontend base log document output command)
# Firmware access never prints: access/, model/ and mfi/ leave out output/ (model/ and mfi/ build
# their reports as json documents of document/). The adapter libraries (libs/) are reached from
# access/ only.
set(RAV_LAYER_access base log firmware command libs/itplatform libs/quarrix_it libs/quarrix_ir3)
set(RAV_LAYER_model base log firmware document command access)
set(RAV_LAYER_mfi base log firmware document command access model)
set(RAV_LAYER_dispatch base log firmware document output command frontend access model mfi)
# A command group may also include commands/common/, the renderers and helpers several groups share.
set(RAV_LAYER_commands base log firmware document output command frontend access model mfi dispatch commands/common)
# Groups that run another group's processor: the controller reports embed the foreign-
# configuration summary (ForeignCp), and the VD settings switch SSD caching through the VD
# creation processor (AddVDCp).
set(RAV_LAYER_commands/ctrl commands/foreign)
set(RAV_LAYER_commands/system commands/foreign)
set(RAV_LAYER_commands/vd commands/config)
# An IT group may also include itcommands/common/, the helpers the IT processors share.
set(RAV_LAYER_itcommands base log firmware document output command frontend access model mfi dispatch commands/common itcommands/common)
set(RAV_LAYER_app base log firmware document output command frontend access model mfi dispatch commands itcommands)
# Adapter libraries have include roots of their own (libs/<name>/include): the IT library
# (quarrix_it), the IR3 library (quarrix_ir3), their platform seam (itplatform) and the core both
# libraries share (qxcore). An include through a root (quarrix_it/QuarrixIt.h) counts as one of
# libs/<name>/.
set(RAV_INCLUDE_ROOTS quarrix_it quarrix_ir3 qxcore itplatform)
set(RAV_LAYER_libs base firmware)
# The two libraries reach the platform through the seam and share the core.
set(RAV_LAYER_libs/quarrix_it libs/itplatform libs/qxcore)
set(RAV_LAYER_libs/quarrix_ir3 libs/itplatform libs/qxcore)
# The core's drive map reads the operating system's storage view through the seam.
set(RAV_LAYER_libs/qxcore libs/itplatform)
# The platform stand-ins: the simulated host's folders include one another and firmware/.
set(RAV_LAYER_platform firmware)

# Folders split into groups, each group (commands/vd/, libs/qxcore/) a unit of its own: a group
# reaches another only through its folder's entry or its own (RAV_LAYER_<folder>/<group>). The
# platform's groups reach one another freely.
set(RAV_GROUPED_LAYERS commands itcommands libs platform)

# rav_layer_of(path var): the table entry a source path (relative to the root) belongs to.
function(rav_layer_of path var)
  string(REGEX MATCH "^[^/]+" top "${path}")
  set(${var} "${top}" PARENT_SCOPE)
endfunction()

# rav_link_closure(lib var): the product libraries lib links, directly or through others.
function(rav_link_closure lib var)
  get_property(libs GLOBAL PROPERTY RAV_LIBS)
  set(todo ${lib})
  set(seen "")
  while(todo)
    list(POP_FRONT todo cur)
    get_target_property(linked ${cur} LINK_LIBRARIES)
    if(NOT linked)
      continue()
    endif()
    foreach(dep ${linked})
      if(dep IN_LIST libs AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${var} "${seen}" PARENT_SCOPE)
endfunction()

# rav_check_link_layers(): at configure time, every library links only libraries of the
# folders its layer entry allows (or of its own folder). Writes layers/libraries.txt for the
# symbol test: each static library's file and the libraries it links.
function(rav_check_link_layers)
  get_property(libs GLOBAL PROPERTY RAV_LIBS)
  set(rows "")
  foreach(lib ${libs})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      rav_link_closure(${lib} closure)
      list(JOIN closure "," closureText)
      string(APPEND rows "${lib} $<TARGET_FILE:${lib}> ${closureText}\n")
    endif()
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH from ${CMAKE_SOURCE_DIR} ${dir})
    rav_layer_of(${from} layer)
    get_target_property(linked ${lib} LINK_LIBRARIES)
    if(NOT linked)
      continue()
    endif()
    foreach(dep ${linked})
      if(NOT TARGET ${dep} OR NOT dep IN_LIST libs)
        continue()  # system libraries
      endif()
      get_target_property(depDir ${dep} SOURCE_DIR)
      file(RELATIVE_PATH to ${CMAKE_SOURCE_DIR} ${depDir})
      rav_layer_of(${to} depLayer)
      # Within a folder of groups, a library of one group links another group's only where an
      # entry allows it; libraries defined at the folder itself belong to no group.
      string(REGEX MATCH "^[^/]+/[^/]+" fromUnit "${from}")
      string(REGEX MATCH "^[^/]+/[^/]+" toUnit "${to}")
      set(ok FALSE)
      if(depLayer STREQUAL layer)
        if(NOT layer IN_LIST RAV_GROUPED_LAYERS OR layer STREQUAL "platform" OR NOT fromUnit OR NOT toUnit
           OR fromUnit STREQUAL toUnit)
          set(ok TRUE)
        endif()
      endif()
      foreach(allowed ${RAV_LAYER_${layer}} ${RAV_LAYER_${fromUnit}})
        if(allowed STREQUAL depLayer OR to MATCHES "^${allowed}(/|$)")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        message(FATAL_ERROR "${lib} (${from}/) links ${dep} (${to}/), which its layer entry leaves out")
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers/libraries.txt CONTENT "${rows}")
endfunction()
