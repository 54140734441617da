# Runs bison on the assembled grammar and fails unless its conflicts match the pins.
# cmake -DBISON=<exe> -DINPUT=<file.y> -DOUTPUT=<file.cpp> -DHEADER=<file.h> -P RunBison.cmake

file(READ "${INPUT}.expect" pins)
list(GET pins 0 expect_sr)
list(GET pins 1 expect_rr)

execute_process(
  COMMAND "${BISON}" -Wno-other -Wno-counterexamples -Wconflicts-sr -Wconflicts-rr
          --defines=${HEADER} -o ${OUTPUT} ${INPUT}
  RESULT_VARIABLE result
  ERROR_VARIABLE messages)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bison failed:\n${messages}")
endif()

set(found_sr 0)
set(found_rr 0)
if(messages MATCHES "([0-9]+) shift/reduce conflicts?")
  set(found_sr ${CMAKE_MATCH_1})
endif()
if(messages MATCHES "([0-9]+) reduce/reduce conflicts?")
  set(found_rr ${CMAKE_MATCH_1})
endif()
if(NOT found_sr EQUAL expect_sr OR NOT found_rr EQUAL expect_rr)
  file(REMOVE ${OUTPUT} ${HEADER})
  message(FATAL_ERROR "main grammar conflicts: ${found_sr} shift/reduce (pinned ${expect_sr}), "
                      "${found_rr} reduce/reduce (pinned ${expect_rr}); pin new conflicts with "
                      "//! expect: / //! expect-rr: in the fragment that brings them\n${messages}")
endif()
