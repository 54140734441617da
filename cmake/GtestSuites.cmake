# Run after a test binary is linked: lists its suites (--gtest_list_tests) and writes the CTest file
# OUT with one entry per suite, binary.Suite running `binary --gtest_filter=Suite.*`, so that one
# process runs a whole suite and a failure still names its suite (and, in the output, its case).
#   cmake -D EXE=binary -D OUT=file -D WORKDIR=folder -D ENV=NAME=value|NAME=value [-D PER_CASE=Suite|Suite]
#         -P GtestSuites.cmake
cmake_minimum_required(VERSION 3.16)

execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${listed}")
endif()
string(REPLACE "|" ";" environment "${ENV}")
# Entries are named binary.suite: two binaries may hold suites of one name.
get_filename_component(binary "${EXE}" NAME_WE)
# Suites whose cases each need a process of their own (PER_CASE, separated by |) get an entry per
# case, binary.Suite.Case.
string(REPLACE "|" ";" per_case "${PER_CASE}")
string(REGEX REPLACE "\r?\n" ";" lines "${listing}")
set(script "")
set(suite "")
macro(add_entry name filter)
  string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " ENVIRONMENT \"${environment}\" LABELS gtest)\n")
endmacro()
foreach(line IN LISTS lines)
  # A suite's line: its name and a dot, then at most a comment on its type parameter; its cases
  # follow, indented.
  if(line MATCHES "^([^ ]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite IN_LIST per_case)
      add_entry("${binary}.${suite}" "${suite}.*")
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND suite IN_LIST per_case)
    add_entry("${binary}.${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
