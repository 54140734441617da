# Runs the layer check over one fixture tree per case: a source file and what it includes.
# Run as: cmake -DCHECK=<LayerCheck.cmake> -DLAYERS=<Layers.cmake> -DWORK=<scratch folder> -P LayerCheckTest.cmake

# file | included path | expected: pass, or fail
set(cases
  "access/Reader.cpp|base/ArrayList.h|pass"
  "access/Reader.cpp|firmware/FwStatus.h|pass"
  "access/Reader.cpp|output/OutputSink.h|fail"
  "access/Reader.h|dispatch/CpController.h|fail"
  "log/DebugLog.cpp|dispatch/CtError.h|fail"
  "output/OutputSink.cpp|frontend/CmdToolManager.h|fail"
  "output/OutputSink.cpp|log/DebugLog.h|pass"
  "base/ArrayList.h|log/DebugLog.h|fail"
  "firmware/Layouts.cpp|base/Memory.h|fail"
  "command/CmdObject.h|frontend/lexer/Token.h|fail"
  "frontend/parser/ParseDriver.cpp|command/CmdObject.h|pass"
  "frontend/legacy/Parser.cpp|frontend/lexer/Scanner.h|pass"
  "model/Drive.h|mfi/Frame.h|fail"
  "mfi/Frame.h|model/Drive.h|pass"
  "dispatch/CpController.cpp|app/CmdToolManager.h|fail"
  "dispatch/CpController.cpp|commands/help/HelpCp.h|fail"
  "commands/help/HelpCp.cpp|commands/help/HelpTable.h|pass"
  "commands/help/HelpCp.cpp|commands/common/Render.h|pass"
  "commands/help/HelpCp.cpp|commands/show/ShowCp.h|fail"
  "itcommands/show/ItShowCp.cpp|commands/common/Render.h|pass"
  "itcommands/show/ItShowCp.cpp|app/CtMain.h|fail"
  "app/CtMain.cpp|commands/help/HelpCp.h|pass"
  "app/CtMain.cpp|itcommands/show/ItShowCp.h|pass"
  "libs/adapter/Lib.cpp|firmware/FwStatus.h|pass"
  "libs/adapter/Lib.cpp|access/Controller.h|fail"
  # The adapter libraries' own include roots count as their folders under libs/.
  "commands/vd/ShowVdCp.cpp|quarrix_it/QuarrixIt.h|fail"
  "commands/common/Render.h|quarrix_ir3/QuarrixIr3.h|fail"
  "itcommands/controller/ItShowCp.cpp|qxcore/QxBytes.h|fail"
  "dispatch/CpController.cpp|itplatform/ItPlatform.h|fail"
  "mfi/Frame.cpp|quarrix_it/QuarrixIt.h|fail"
  "platform/esxsim/Driver.cpp|itplatform/ItPlatform.h|fail"
  "access/QuarrixItDp.cpp|quarrix_it/QuarrixIt.h|pass"
  "access/QuarrixItDp.cpp|quarrix_ir3/QuarrixIr3.h|pass"
  "access/SystemVmware.cpp|itplatform/ItPlatform.h|pass"
  "access/QuarrixItDp.cpp|qxcore/QxMutex.h|fail"
  "libs/quarrix_it/ItCtrl.cpp|quarrix_it/QuarrixIt.h|pass"
  "libs/quarrix_it/ItCtrl.cpp|qxcore/QxMutex.h|pass"
  "libs/quarrix_ir3/Ir3Init.cpp|itplatform/ItPlatform.h|pass"
  "libs/quarrix_ir3/Ir3Init.cpp|libs/qxcore/include/qxcore/QxMutex.h|pass"
  "libs/quarrix_ir3/Ir3Init.cpp|quarrix_it/QuarrixIt.h|fail"
  "libs/qxcore/QxMutex.cpp|quarrix_it/QuarrixIt.h|fail"
  "libs/itplatform/EsxPlatform.cpp|qxcore/QxIni.h|fail"
  "platform/quarrix/Library.cpp|platform/simhost/SimHost.h|pass"
  "platform/simhost/SimHost.cpp|access/Controller.h|fail"
  "frontend/grammar/Main.y|output/CtMessage.h|pass"
  "access/DcmdTables.def|output/CtMessage.h|fail"
  # The json document model and the answer texts sit below the firmware data, the writers above it.
  "mfi/VdDataMfiReports.cpp|document/json/Json.h|pass"
  "mfi/CtrlSections.cpp|document/Resource.h|pass"
  "model/DiskGroup.cpp|document/OemTerminology.h|pass"
  "mfi/VdDataMfiReports.cpp|output/json/JWriter.h|fail"
  "mfi/PdDataMfiReports.cpp|output/json/LWriter.h|fail"
  "model/DiskGroup.cpp|output/OutputSink.h|fail"
  "document/json/Object.cpp|base/LinkedList.h|pass"
  "document/json/Object.cpp|output/json/Writer.h|fail"
  "document/Resource.cpp|log/DebugLog.h|fail"
  "output/json/JWriter.cpp|document/json/Json.h|pass"
  # A group reaches another group only along a declared edge, one way.
  "commands/vd/SetVdPropCpKeys.cpp|commands/config/AddVDCp.h|pass"
  "commands/ctrl/SwCtPrCp.cpp|commands/foreign/ForeignCp.h|pass"
  "commands/system/SwCtAlCp.cpp|commands/foreign/ForeignCp.h|pass"
  "commands/config/AddVDCp.cpp|commands/vd/SetVdPropCp.h|fail"
  "commands/foreign/ForeignCp.cpp|commands/ctrl/SwCtPrCp.h|fail"
  "commands/dg/CpShowDgrp.cpp|commands/foreign/ForeignCp.h|fail"
  # The IT helpers serve both command folders from commands/common/; commands/ stays below itcommands/.
  "commands/maint/SpdmAccess.cpp|commands/common/ITUtils.h|pass"
  "itcommands/controller/ITSwCtPrCp.cpp|commands/common/ITUtils.h|pass"
  "commands/maint/SpdmAccess.cpp|itcommands/common/ITCpController.h|fail")

set(failed "")
# rav_judge(label expected rc err named): records in `failed` an outcome other than the expected
# one (pass: rc 0), and a failure whose message (its lines as CMake wraps them) lacks `named`.
function(rav_judge label expected rc err named)
  set(got pass)
  if(NOT rc EQUAL 0)
    set(got fail)
    string(REGEX REPLACE "[ \t\n]+" " " flat "${err}")
    string(FIND "${flat}" "${named}" at)
    if(at EQUAL -1)
      string(APPEND failed "  ${label}: the message does not name it:\n${err}\n")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND failed "  ${label}: expected ${expected}, got ${got}\n${err}\n")
  endif()
  set(failed "${failed}" PARENT_SCOPE)
endfunction()

# rav_case(case kind a b expected): the three fields of an "a|b|expected" case, and `root`, an
# empty fixture folder of its own.
set(index 0)
macro(rav_case c kind a b expected)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 ${a})
  list(GET parts 1 ${b})
  list(GET parts 2 ${expected})
  math(EXPR index "${index} + 1")
  set(root ${WORK}/${kind}${index})
  file(REMOVE_RECURSE ${root})
endmacro()

foreach(c ${cases})
  rav_case("${c}" case source included expected)
  file(WRITE ${root}/${source} "// fixture\n#include <cstdint>\n#include \"${included}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # A failure names the file and what it includes.
  rav_judge("${source} -> ${included}" ${expected} "${rc}" "${err}" "${source} includes ${included}")
endforeach()

# An adapter library's source line (no semicolons: they split lists) | expected: pass, or fail (it reaches the platform directly).
set(platform_cases
  "int rc = ioctl(fd, request, record)|fail"
  "FILE* f = popen(command, \"r\")|fail"
  "int n = scandir(path, &list, nullptr, alphasort)|fail"
  "ssize_t n = readlink(link, buffer, size)|fail"
  "std::system(\"sleep 1\")|fail"
  "int rc = vmk_MgmtUserInit(&signature, 0, 0, &handle)|fail"
  "VmkuserCompat_InCOS(&inCos)|fail"
  "const char kDevice[] = \"/dev/rvx3ctl\"|fail"
  "exists(\"/etc/vmware\")|fail"
  "int rc = itPlatform()->ioctlDevice(fd, request, record)|pass"
  "QXLOG(kLogWarn, \"vmk_MgmtUserBegin failed rc = %d\", rc)|pass"
  "uint32_t subsystem(uint32_t id)|pass")
set(index 0)
foreach(c ${platform_cases})
  string(FIND "${c}" "|" bar REVERSE)
  string(SUBSTRING "${c}" 0 ${bar} line)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${c}" ${after} -1 expected)
  math(EXPR index "${index} + 1")
  set(root ${WORK}/platform${index})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/libs/quarrix_it/Call.cpp "// fixture\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND failed "  ${line}: expected ${expected}, got ${got}\n${err}\n")
  endif()
endforeach()

# Links between the groups of one folder, checked when a project is configured:
# library folder | the library folder it links | expected: pass, or fail.
set(link_cases
  "libs/quarrix_it|libs/qxcore|pass"
  "libs/quarrix_ir3|libs/itplatform|pass"
  "libs/qxcore|libs/quarrix_it|fail"
  "libs/quarrix_ir3|libs/quarrix_it|fail"
  "commands/vd|commands/common|pass"
  "commands/vd|commands/config|pass"
  "commands/config|commands/vd|fail"
  "commands/ctrl|commands/foreign|pass"
  "commands/foreign|commands/system|fail"
  "commands/dg|commands/config|fail")
foreach(c ${link_cases})
  rav_case("${c}" link from to expected)
  foreach(dir ${from} ${to})
    string(REPLACE "/" "_" name "${dir}")
    file(WRITE ${root}/${dir}/x.c "int ${name};\n")
    file(WRITE ${root}/${dir}/CMakeLists.txt
      "add_library(${name} STATIC x.c)\nset_property(GLOBAL APPEND PROPERTY RAV_LIBS ${name})\n")
  endforeach()
  string(REPLACE "/" "_" fromName "${from}")
  string(REPLACE "/" "_" toName "${to}")
  file(WRITE ${root}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.24)\nproject(fixture C)\ninclude(${LAYERS})\n"
    "add_subdirectory(${from})\nadd_subdirectory(${to})\n"
    "target_link_libraries(${fromName} PUBLIC ${toName})\nrav_check_link_layers()\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  rav_judge("${from} links ${to}" ${expected} "${rc}" "${err}" "${fromName} (${from}/) links ${toName} (${to}/)")
endforeach()

if(failed)
  message(FATAL_ERROR "layer check cases:\n${failed}")
endif()
