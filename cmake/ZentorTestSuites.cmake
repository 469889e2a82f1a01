# Run after a test program is linked (cmake -P, from zentor_test): lists the program's cases
# (--gtest_list_tests) and writes a CTest file with one test for the program's short suites, run as
# `<program>` (without the long suites), and one for each long suite, run as
# `<program> --gtest_filter=<Suite>.*` so that the long ones run side by side. Each start loads Qt
# and the workstation's libraries (under the sanitizers, about a CPU second for a large program),
# while most cases take a few milliseconds. GoogleTest's own output names a failing case.
#
# Variables (-D): EXECUTABLE, CTEST_FILE, WORKING_DIR, PREFIX, CASE_TIMEOUT (seconds a case may
# take), CASE_COST (seconds a case takes, 0 when short; every suite of such a program runs alone),
# SUITE_COSTS (Suite=seconds, separated by commas, for the few long suites of a program of short
# ones), TEST_LIMIT (seconds one test should take at most, 0 or not set: no limit; a long suite of
# several cases that would take more runs in parts, each of whole cases within it, as tests
# `<Suite>_<i>of<n>`), SLOWDOWN (how many times as long as the COST and SUITE_COSTS figures a case
# takes in this tree, 1 when not set: the sanitizers' tree gives about five), SHARED_COST (seconds the short suites take together, 0 when short), SHARDS (how many tests
# share the short suites, 1 when not given: GoogleTest's sharding deals their cases out, so that a
# program of many short suites does not run alone at the end), ENVIRONMENT (a list of NAME=value),
# LAUNCHER (a program each test runs the program through, such as tests/support/on-virtual-display;
# empty or not set: none), DESKTOP_SIZE (WIDTHxHEIGHT of the launcher's display, given to it as
# ZENTOR_DESKTOP_SIZE; empty or not set: the launcher's own), LABELS (ctest labels of every test
# written; empty or not set: none).
# ctest starts the costliest tests first.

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
    set(names_${suite})
  elseif(line MATCHES "^  +([^ ]+)" AND NOT suite STREQUAL "")
    set(name "${CMAKE_MATCH_1}")  # the next match clears CMAKE_MATCH_1
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
    if(NOT name MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
      list(APPEND names_${suite} "${name}")
    endif()
  endif()
endforeach()

# A suite runs alone when its cases take long: every suite of a program that gives a CASE_COST,
# and the suites SUITE_COSTS names. The short suites of a program share one test, the program run
# once without the long ones: under the sanitizers a start of a large program costs more than all
# of its short suites' cases (test_strategies: 119 starts of about a CPU second against 8 s of cases).
string(REPLACE "," ";" suite_costs "${SUITE_COSTS}")
if(NOT DEFINED SLOWDOWN OR SLOWDOWN STREQUAL "")
  set(SLOWDOWN 1)
endif()
set(alone)
set(shared)
foreach(suite IN LISTS suites)
  set(cost_${suite} 0)
  if(CASE_COST GREATER 0)
    math(EXPR cost_${suite} "${CASE_COST} * ${enabled_${suite}}")
  endif()
  foreach(entry IN LISTS suite_costs)
    if(entry MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(cost_${suite} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  math(EXPR cost_${suite} "${cost_${suite}} * ${SLOWDOWN}")
  if(cost_${suite} GREATER 0)
    list(APPEND alone ${suite})
  else()
    list(APPEND shared ${suite})
  endif()
endforeach()

set(script "# Written by cmake/ZentorTestSuites.cmake from `${EXECUTABLE} --gtest_list_tests`.\n")
# name, filter, enabled cases, cost[, environment]
function(zentor_add_suite_test name filter cases cost)
  set(environment "${ENVIRONMENT}")
  if(DEFINED DESKTOP_SIZE AND NOT DESKTOP_SIZE STREQUAL "")
    list(APPEND environment "ZENTOR_DESKTOP_SIZE=${DESKTOP_SIZE}")
  endif()
  if(ARGC GREATER 4)
    list(APPEND environment ${ARGV4})
  endif()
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
  set(command "[==[${EXECUTABLE}]==]")
  if(DEFINED LAUNCHER AND NOT LAUNCHER STREQUAL "")
    set(command "[==[${LAUNCHER}]==] ${command}")
  endif()
  if(NOT filter STREQUAL "")
    string(APPEND command " [==[--gtest_filter=${filter}]==]")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] ${command})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " TIMEOUT ${timeout} DISABLED ${disabled}")
  if(cost GREATER 0)
    string(APPEND script " COST ${cost}")
  endif()
  if(environment)
    string(APPEND script " ENVIRONMENT [==[${environment}]==]")
  endif()
  if(DEFINED LABELS AND NOT LABELS STREQUAL "")
    string(APPEND script " LABELS [==[${LABELS}]==]")
  endif()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

if(shared)
  # The program's name, with its prefix: the test of every short suite. The filter leaves out the
  # long suites, so a suite added later joins this test.
  get_filename_component(program "${EXECUTABLE}" NAME_WE)
  set(filter "")
  if(alone)
    list(TRANSFORM alone APPEND ".*" OUTPUT_VARIABLE excluded)
    list(JOIN excluded ":" excluded)
    set(filter "-${excluded}")
  endif()
  set(cases 0)
  foreach(suite IN LISTS shared)
    math(EXPR cases "${cases} + ${enabled_${suite}}")
  endforeach()
  if(NOT DEFINED SHARED_COST OR SHARED_COST STREQUAL "")
    set(SHARED_COST 0)
  endif()
  if(NOT DEFINED SHARDS OR SHARDS STREQUAL "" OR SHARDS LESS 2)
    zentor_add_suite_test("${PREFIX}${program}" "${filter}" ${cases} ${SHARED_COST})
  else()
    math(EXPR last "${SHARDS} - 1")
    math(EXPR shard_cost "(${SHARED_COST} + ${SHARDS} - 1) / ${SHARDS}")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      zentor_add_suite_test("${PREFIX}${program}_${number}of${SHARDS}" "${filter}" ${cases} ${shard_cost}
                            "GTEST_TOTAL_SHARDS=${SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endif()
endif()
# A long suite runs alone, or in parts when it would take more than TEST_LIMIT: as many of its
# cases in a part as fit in the limit at the suite's cost per case (at least one), the cases in
# the order the program lists them. A case added to a suite joins its parts by itself, and one
# test of all of a long suite's cases would be the run's last to end (ctest's -j cannot share one
# test's cases out).
if(NOT DEFINED TEST_LIMIT OR TEST_LIMIT STREQUAL "")
  set(TEST_LIMIT 0)
endif()
foreach(suite IN LISTS alone)
  set(enabled ${enabled_${suite}})
  set(per_part ${enabled})
  if(TEST_LIMIT GREATER 0 AND cost_${suite} GREATER TEST_LIMIT AND enabled GREATER 1)
    math(EXPR per_part "${TEST_LIMIT} * ${enabled} / ${cost_${suite}}")
    if(per_part LESS 1)
      set(per_part 1)
    endif()
  endif()
  if(per_part GREATER_EQUAL enabled)
    zentor_add_suite_test("${PREFIX}${suite}" "${suite}.*" ${enabled} ${cost_${suite}})
    continue()
  endif()
  math(EXPR parts "(${enabled} + ${per_part} - 1) / ${per_part}")
  math(EXPR last "${parts} - 1")
  foreach(index RANGE ${last})
    # The cases dealt evenly: part i holds cases [i * enabled / parts, (i + 1) * enabled / parts).
    math(EXPR first "${index} * ${enabled} / ${parts}")
    math(EXPR end "(${index} + 1) * ${enabled} / ${parts}")
    math(EXPR count "${end} - ${first}")
    list(SUBLIST names_${suite} ${first} ${count} names)
    list(TRANSFORM names PREPEND "${suite}.")
    list(JOIN names ":" filter)
    math(EXPR part_cost "(${cost_${suite}} * ${count} + ${enabled} - 1) / ${enabled}")
    math(EXPR number "${index} + 1")
    zentor_add_suite_test("${PREFIX}${suite}_${number}of${parts}" "${filter}" ${count} ${part_cost})
  endforeach()
endforeach()

file(WRITE "${CTEST_FILE}.new" "${script}")
file(COPY_FILE "${CTEST_FILE}.new" "${CTEST_FILE}" ONLY_IF_DIFFERENT)
file(REMOVE "${CTEST_FILE}.new")
