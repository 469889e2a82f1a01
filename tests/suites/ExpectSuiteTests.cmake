# Runs cmake/ZentorTestSuites.cmake on the listings of three made-up programs and reads back the
# tests it writes: every enabled case must run in exactly one test, the short suites of a program
# together, and its long suites each alone with their cost.
# -D ZENTOR_SUITES_SCRIPT=<cmake/ZentorTestSuites.cmake> -D WORK_DIR=<a folder of its own>
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The ctest commands the written file uses, recorded instead of run.
macro(add_test name)
  list(APPEND written_tests "${name}")
  set(command_${name} "${ARGN}")
endmacro()
macro(set_tests_properties name)
  set(properties_${name} "${ARGN}")
endmacro()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got \"${actual}\", expected \"${expected}\"")
  endif()
endfunction()

# Writes a program that prints <listing> for --gtest_list_tests, runs the script on it and
# includes what it wrote. Extra arguments are -D options of the script.
function(list_suites program listing)
  set(executable "${WORK_DIR}/${program}")
  file(WRITE "${executable}" "#!/bin/sh\ncat <<'LISTING'\n${listing}LISTING\n")
  file(CHMOD "${executable}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=${executable} -D CTEST_FILE=${WORK_DIR}/${program}.cmake
            -D WORKING_DIR=${WORK_DIR} -D CASE_TIMEOUT=300 ${ARGN} -P ${ZENTOR_SUITES_SCRIPT}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the script failed on ${program}:\n${out}${err}")
  endif()
  set(written_tests)
  include("${WORK_DIR}/${program}.cmake")
  set(written_tests "${written_tests}" PARENT_SCOPE)
  foreach(name IN LISTS written_tests)
    set(command_${name} "${command_${name}}" PARENT_SCOPE)
    set(properties_${name} "${properties_${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# A long suite over the limit runs in parts of whole cases, dealt evenly in the listing's order,
# each at its share of the cost; a suite within the limit, and one of a single case over it, alone.
list_suites(test_parts [==[Exits.
  A
  B
  C
  D
  E
Days/Seeds.
  Day/1  # GetParam() = 1
  Day/2  # GetParam() = 2
  Day/3  # GetParam() = 3
  DISABLED_Day/4  # GetParam() = 4
Quick.
  One
  Two
Lone.
  Long
]==] -D PREFIX=e_ -D CASE_COST=50 -D TEST_LIMIT=120 "-D SUITE_COSTS=Days/Seeds=270,Lone=300")
expect("tests of test_parts" "${written_tests}"
       "e_Exits_1of3;e_Exits_2of3;e_Exits_3of3;e_Days/Seeds_1of3;e_Days/Seeds_2of3;e_Days/Seeds_3of3;e_Quick;e_Lone")
expect("a part's command" "${command_e_Exits_1of3}" "${WORK_DIR}/test_parts;--gtest_filter=Exits.A")
expect("the second part's command" "${command_e_Exits_2of3}" "${WORK_DIR}/test_parts;--gtest_filter=Exits.B:Exits.C")
expect("the last part's command" "${command_e_Exits_3of3}" "${WORK_DIR}/test_parts;--gtest_filter=Exits.D:Exits.E")
expect("a part's properties" "${properties_e_Exits_2of3}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;600;DISABLED;FALSE;COST;100")
expect("a parameterised part's command" "${command_e_Days/Seeds_2of3}"
       "${WORK_DIR}/test_parts;--gtest_filter=Days/Seeds.Day/2")
expect("a parameterised part's properties" "${properties_e_Days/Seeds_3of3}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;300;DISABLED;FALSE;COST;90")
expect("a suite within the limit" "${command_e_Quick}" "${WORK_DIR}/test_parts;--gtest_filter=Quick.*")
expect("one case over the limit" "${command_e_Lone}" "${WORK_DIR}/test_parts;--gtest_filter=Lone.*")

# In a tree whose cases take longer than the figures say (the sanitizers'), a suite within the
# limit at its figure runs in parts of whole cases all the same, at its slowed cost; a short suite
# stays with the program's others.
list_suites(test_slowed [==[Live/Pace.
  Row/0  # GetParam() = 1
  Row/1  # GetParam() = 2
  Row/2  # GetParam() = 3
  Row/3  # GetParam() = 4
Quick.
  One
]==] -D PREFIX=s_ -D CASE_COST=0 -D TEST_LIMIT=120 -D SLOWDOWN=5 "-D SUITE_COSTS=Live/Pace=60")
expect("tests of test_slowed" "${written_tests}"
       "s_test_slowed;s_Live/Pace_1of4;s_Live/Pace_2of4;s_Live/Pace_3of4;s_Live/Pace_4of4")
expect("a slowed part's command" "${command_s_Live/Pace_2of4}" "${WORK_DIR}/test_slowed;--gtest_filter=Live/Pace.Row/1")
expect("a slowed part's properties" "${properties_s_Live/Pace_4of4}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;300;DISABLED;FALSE;COST;75")

# Short suites, one of them typed and one with only disabled cases, and two long ones named by
# SUITE_COSTS, one of them a prefix of a short suite's name.
list_suites(test_mixed [==[Short.
  One
  Two
Typed/Numbers/0.  # TypeParam = int
  Adds
Long.
  Waits
LongTail.
  Quick
Slow/Param.
  Runs/0  # GetParam() = [1; 2]
  Runs/1  # GetParam() = [3; 4]
Hidden.
  DISABLED_Never
]==] -D PREFIX=p_ -D CASE_COST=0 "-D SUITE_COSTS=Long=40,Slow/Param=15")
expect("tests of test_mixed" "${written_tests}" "p_test_mixed;p_Long;p_Slow/Param")
expect("the short suites' command" "${command_p_test_mixed}"
       "${WORK_DIR}/test_mixed;--gtest_filter=-Long.*:Slow/Param.*")
expect("the short suites' time-out" "${properties_p_test_mixed}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;1200;DISABLED;FALSE")
expect("a long suite's command" "${command_p_Long}" "${WORK_DIR}/test_mixed;--gtest_filter=Long.*")
expect("a long suite's properties" "${properties_p_Long}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;300;DISABLED;FALSE;COST;40")
expect("a parameterised long suite's command" "${command_p_Slow/Param}"
       "${WORK_DIR}/test_mixed;--gtest_filter=Slow/Param.*")
expect("a parameterised long suite's properties" "${properties_p_Slow/Param}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;600;DISABLED;FALSE;COST;15")

# A program whose cases each take long: every suite alone, at its cases' cost, none shared.
list_suites(test_slow [==[Road.
  Paper
RoadLive.
  Broker
  Dropped
]==] -D CASE_COST=120 "-D ENVIRONMENT=QT_QPA_PLATFORM=offscreen")
expect("tests of test_slow" "${written_tests}" "Road;RoadLive")
expect("a slow suite's properties" "${properties_RoadLive}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;600;DISABLED;FALSE;COST;240;ENVIRONMENT;QT_QPA_PLATFORM=offscreen")

# Only short suites: the program runs whole, with no filter, at the cost it names; a program with
# nothing but disabled cases shows as a disabled test.
list_suites(test_short [==[A.
  One
B.
  Two
]==] -D CASE_COST=0 -D SHARED_COST=25)
expect("tests of test_short" "${written_tests}" "test_short")
expect("the whole program's command" "${command_test_short}" "${WORK_DIR}/test_short")
expect("the whole program's properties" "${properties_test_short}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;600;DISABLED;FALSE;COST;25")
list_suites(test_off [==[Hidden.
  DISABLED_Never
]==] -D CASE_COST=0)
expect("a program of disabled cases" "${properties_test_off}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;300;DISABLED;TRUE")

# Short suites dealt out over two tests (GoogleTest's sharding), each at half the shared cost and
# with the program's own environment; the long suite still alone.
list_suites(test_many [==[A.
  One
B.
  Two
  Three
Long.
  Waits
]==] -D CASE_COST=0 -D SHARED_COST=41 -D SHARDS=2 "-D SUITE_COSTS=Long=30"
          "-D ENVIRONMENT=QT_QPA_PLATFORM=offscreen")
expect("tests of test_many" "${written_tests}" "test_many_1of2;test_many_2of2;Long")
expect("the first shard's command" "${command_test_many_1of2}"
       "${WORK_DIR}/test_many;--gtest_filter=-Long.*")
expect("the first shard's properties" "${properties_test_many_1of2}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;900;DISABLED;FALSE;COST;21;ENVIRONMENT;QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=2;GTEST_SHARD_INDEX=0")
expect("the second shard's properties" "${properties_test_many_2of2}"
       "PROPERTIES;WORKING_DIRECTORY;${WORK_DIR};TIMEOUT;900;DISABLED;FALSE;COST;21;ENVIRONMENT;QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=2;GTEST_SHARD_INDEX=1")
expect("the long suite's command" "${command_Long}" "${WORK_DIR}/test_many;--gtest_filter=Long.*")

# A program run through a launcher (a virtual display): every test's command starts with it.
list_suites(test_display [==[Focus.
  Tabs
]==] -D CASE_COST=0 -D LAUNCHER=/src/tests/support/on-virtual-display)
expect("a launched program's command" "${command_test_display}"
       "/src/tests/support/on-virtual-display;${WORK_DIR}/test_display")
