# Builds RowBuild.cpp once per case (syntax only) and checks that it builds or fails with the
# expected diagnostic. Run as: cmake -DCXX=<compiler> -DROOT=<source root> -P RowBuildTest.cmake

# macro | expected: pass, or a fragment of the diagnostic
set(cases
  "NONE|pass"
  "FIXTURE_CLASS_MISSING|incomplete type 'FixtureCp'"
  "FIXTURE_CLASS_WITHOUT_ROW|a processor class needs its row in the processor table"
  "FIXTURE_ROWS_DISAGREE|the rows of one processor class state different ids or types"
  "FIXTURE_ROW_TWICE|redefinition of 'struct cprow::Row<CpFamily::IT, FixtureCp>'")

set(failed "")
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 macro)
  list(GET parts 1 expected)
  # The C locale: plain quotes in the diagnostics.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CXX} -std=c++17 -m32 -fsyntax-only
                          -fno-diagnostics-show-caret -D${macro} -I${ROOT} ${ROOT}/tests/dispatch/rows/RowBuild.cpp
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      string(APPEND failed "  ${macro}: expected to build\n${err}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failed "  ${macro}: built, expected: ${expected}\n")
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failed "  ${macro}: failed without \"${expected}\":\n${err}\n")
    endif()
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "processor table build checks:\n${failed}")
endif()
