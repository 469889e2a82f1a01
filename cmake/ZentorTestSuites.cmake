# Run after a test program is linked (cmake -P, from zentor_test): lists the program's cases
# (--gtest_list_tests) and writes a CTest file that adds one test per suite, run as
# `<program> --gtest_filter=<Suite>.*`. A process per suite instead of one per case: each start
# loads Qt and the workstation's libraries (under the sanitizers, about a CPU second a start), while
# most cases take a few milliseconds. GoogleTest's own output names a failing case.
#
# Variables (-D): EXECUTABLE, CTEST_FILE, WORKING_DIR, PREFIX, CASE_TIMEOUT (seconds a case may
# take), CASE_COST (seconds a case takes, 0 when short; ctest starts the costliest suites first),
# SUITE_COSTS (Suite=seconds, separated by commas, for the few suites of a program whose cases take long),
# ENVIRONMENT (a list of NAME=value).

foreach(var IN ITEMS EXECUTABLE CTEST_FILE WORKING_DIR CASE_TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ZentorTestSuites.cmake: ${var} is not set")
  endif()
endforeach()

# A suite's run may take what its cases could take one by one, up to this much: a hung case still
# ends the run within the time a CI job has.
set(suite_timeout_limit 1800)

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${EXECUTABLE} failed (${result}):\n${listing}\n${listing_errors}")
endif()

# The listing: a suite per line ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), then its cases
# indented by two spaces ("  Case" or "  Case/3  # GetParam() = ..."). Brackets and semicolons in
# the parameter comments are dropped before the text is split into lines.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.[ ]*$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
    set(enabled_${suite} 0)
  elseif(line MATCHES "^  +([^ ]+)" AND NOT suite STREQUAL "")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "# Written by cmake/ZentorTestSuites.cmake from `${EXECUTABLE} --gtest_list_tests`.\n")
foreach(suite IN LISTS suites)
  set(name "${PREFIX}${suite}")
  set(cases ${enabled_${suite}})
  if(cases EQUAL 0)
    # Only disabled cases: shown as a disabled test, as before.
    set(cases 1)
    set(disabled TRUE)
  else()
    set(disabled FALSE)
  endif()
  math(EXPR timeout "${CASE_TIMEOUT} * ${cases}")
  if(timeout GREATER suite_timeout_limit)
    set(timeout ${suite_timeout_limit})
  endif()
  if(timeout LESS CASE_TIMEOUT)
    set(timeout ${CASE_TIMEOUT})
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " TIMEOUT ${timeout} DISABLED ${disabled}")
  set(cost 0)
  if(CASE_COST GREATER 0)
    math(EXPR cost "${CASE_COST} * ${cases}")
  endif()
  string(REPLACE "," ";" suite_costs "${SUITE_COSTS}")
  foreach(entry IN LISTS suite_costs)
    if(entry MATCHES "^${suite}=([0-9]+)$")
      set(cost ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(cost GREATER 0)
    string(APPEND script " COST ${cost}")
  endif()
  if(ENVIRONMENT)
    string(APPEND script " ENVIRONMENT [==[${ENVIRONMENT}]==]")
  endif()
  string(APPEND script ")\n")
endforeach()

file(WRITE "${CTEST_FILE}.new" "${script}")
file(COPY_FILE "${CTEST_FILE}.new" "${CTEST_FILE}" ONLY_IF_DIFFERENT)
file(REMOVE "${CTEST_FILE}.new")
