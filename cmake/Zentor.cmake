# Shared build rules of every target of the workstation.

set(ZENTOR_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(zentor_apply_common target)
  target_compile_options(${target} PRIVATE ${ZENTOR_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  if(ZENTOR_SANITIZE)
    # A sanitizer report needs function names and lines, not the variables of every scope: the
    # line tables cost a third less to compile and link than full debug information.
    target_compile_options(${target} PRIVATE -g1)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The linker: mold, else lld, else the compiler's default (GNU ld). A library's link took 1.1-1.6
# CPU seconds with GNU ld, 0.6-0.7 with lld and 0.4-0.6 with mold (mold is in scripts/common.sh's
# package list). ZENTOR_LINKER names one of them, or "system" for the default; "auto" takes the
# first that works.
set(ZENTOR_LINKER "auto" CACHE STRING "Linker: auto (mold, then lld, then the default), mold, lld or system")
function(zentor_choose_linker)
  include(CheckLinkerFlag)
  if(ZENTOR_LINKER STREQUAL "auto")
    set(candidates mold lld)
  elseif(ZENTOR_LINKER STREQUAL "system")
    set(candidates)
  else()
    set(candidates ${ZENTOR_LINKER})
  endif()
  foreach(linker IN LISTS candidates)
    check_linker_flag(CXX "-fuse-ld=${linker}" ZENTOR_LINKER_${linker}_WORKS)
    if(ZENTOR_LINKER_${linker}_WORKS)
      add_link_options(-fuse-ld=${linker})
      message(STATUS "Linker: ${linker}")
      return()
    endif()
  endforeach()
  if(NOT ZENTOR_LINKER MATCHES "^(auto|system)$")
    message(FATAL_ERROR "ZENTOR_LINKER=${ZENTOR_LINKER}: the compiler cannot link with it")
  endif()
  message(STATUS "Linker: the compiler's default")
endfunction()

# Meta-object code, compiled with the target's own sources: moc runs on each header that declares a
# meta-object (a header listed among the target's sources, or the one of the same name beside a
# source) and its output joins the target's sources, so a unity build compiles it in a unit it
# already has. AUTOMOC instead ran a step per target, scanning every source and header, and compiled
# the outputs in a unit of their own, which loaded the precompiled header once more: some 60 steps
# and 60 units of a cold build. A source neither declares a meta-object nor includes moc output.
# Like every custom command of a target, a moc run waits for the libraries the target links (CMake
# 3.25 has no way to say otherwise), so a target's compiles start once those are linked; a cold
# build at the scripts' four jobs still keeps them all busy to its last seconds.
set(ZENTOR_MOC_MARKERS "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")
function(zentor_moc_where_needed target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(headers)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")  # generator expressions name no file to read
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(path MATCHES "\\.(h|hpp)$")
      set(candidates ${path})
    elseif(path MATCHES "\\.(cpp|cxx|cc)$")
      file(STRINGS ${path} own REGEX "#include *[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]|${ZENTOR_MOC_MARKERS}"
           LIMIT_COUNT 1)
      if(own)
        message(FATAL_ERROR "${path}: \"${own}\": declare meta-objects in a header, which moc reads "
                            "when it is among the target's sources or beside one of the same name")
      endif()
      cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE stem)
      set(candidates ${stem}.h ${stem}_p.h ${stem}.hpp)
    else()
      continue()
    endif()
    foreach(file IN LISTS candidates)
      if(EXISTS ${file} AND NOT IS_DIRECTORY ${file} AND NOT file IN_LIST headers)
        file(STRINGS ${file} hits REGEX "${ZENTOR_MOC_MARKERS}" LIMIT_COUNT 1)
        if(hits)
          list(APPEND headers ${file})
        endif()
      endif()
    endforeach()
  endforeach()
  if(headers)
    qt6_wrap_cpp(moc_sources ${headers} TARGET ${target})
    target_sources(${target} PRIVATE ${moc_sources})
  endif()
endfunction()

# Test programs and libraries are compiled a batch of sources at a time (unity build): each source
# reads Qt's headers (a test GoogleTest's too) and instantiates their templates again, so one
# compile of a batch costs far less than its sources one by one. Sources of one target may share a
# translation unit, so their file-local helpers (unnamed namespaces, static functions) carry names
# of their own. A library source that cannot is listed in ZENTOR_UNITY_ALONE and compiled alone.
# ZENTOR_UNITY=OFF compiles every source alone, to find which one a compile error comes from.
# Batches of 32 rather than 8: every unit loads the precompiled header (170 MB of page faults, a
# good part of a unit's kernel time on these machines) and compiles the inline code its sources
# share once more; a cold release tree took 12 % less CPU, its libraries 21 % less. An edit then
# compiles a larger unit again; a smaller ZENTOR_UNITY_BATCH suits a tree one edits much.
option(ZENTOR_UNITY "Compile test programs and libraries a batch of sources at a time" ON)
set(ZENTOR_UNITY_BATCH 32 CACHE STRING "Sources per compile of a unity build")

# Library sources compiled alone in a unity build (paths from the repository's root): their
# file-local names repeat another source's of the same library. `scripts/unity-alone build` names
# the sources to add here after a library gains sources (which sources share a unit moves then).
# Empty while no library has such a clash: a clash is better mended by giving the names names of
# their source's own, or by keeping a helper two sources share in one header of their folder.
set(ZENTOR_UNITY_ALONE)

function(zentor_unity target)
  if(ZENTOR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZENTOR_UNITY_BATCH})
    # A fixture in a source's unnamed namespace is no fault when the source is one of a unit's
    # includes, though GCC then warns that a test class derives from it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST ZENTOR_UNITY_ALONE)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# The shared precompiled header of Qt (zentor_pch in the top-level CMakeLists.txt).
function(zentor_use_pch target)
  target_precompile_headers(${target} REUSE_FROM zentor_pch)
endfunction()

# Test programs and benchmarks are compiled with line tables only (-g1): a failing test's
# backtrace keeps its functions and lines, and the compile costs about a third less than with
# full debug information. They share a precompiled header of their own (zentor_test_pch in
# tests/CMakeLists.txt), which holds GoogleTest as well: read once instead of in each of some 200
# test sources.
set(ZENTOR_TEST_DEBUG_FLAGS $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
# The test programs' own code (not the libraries under test, and not the benchmarks) is optimised
# for compiling rather than running in a release tree: a test source full of GoogleTest's
# assertions compiled in about half the CPU time at -Og than at -O2, and the tests spend their time
# in the libraries. -O0 would be slower still to compile (its code is twice the size to assemble).
set(ZENTOR_TEST_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:-Og>)

function(zentor_use_test_pch target)
  target_compile_options(${target} PRIVATE ${ZENTOR_TEST_DEBUG_FLAGS} ${ZENTOR_TEST_OPT_FLAGS})
  if(TARGET zentor_test_pch)
    target_precompile_headers(${target} REUSE_FROM zentor_test_pch)
  else()
    zentor_use_pch(${target})
  endif()
endfunction()

# zentor_library(NAME <target> [SHARED|STATIC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Include paths are rooted at the repository, so headers are named by folder:
#   #include "platform/Basic.h"
# Libraries are shared unless STATIC is asked for (or ZENTOR_SHARED_LIBS is off): each test program
# then links against them instead of copying every library it uses into itself, which made the
# links the largest single cost of a build after the compiles.
function(zentor_library)
  cmake_parse_arguments(ARG "SHARED;STATIC;NOPCH" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SHARED OR (ZENTOR_SHARED_LIBS AND NOT ARG_STATIC))
    add_library(${ARG_NAME} SHARED ${ARG_SOURCES})
    # No <target>_EXPORTS macro and no visibility option: every symbol is visible by default, and
    # the compile lines stay those of a static library, so the compiler cache serves either.
    set_target_properties(${ARG_NAME} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      DEFINE_SYMBOL "")
    if(ARG_SHARED)
      set_target_properties(${ARG_NAME} PROPERTIES CXX_VISIBILITY_PRESET default)
    endif()
  else()
    add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(NOT ARG_NOPCH)
    zentor_use_pch(${ARG_NAME})
  endif()
  zentor_apply_common(${ARG_NAME})
  zentor_moc_where_needed(${ARG_NAME})
  zentor_unity(${ARG_NAME})
endfunction()

# zentor_test(NAME <target> SOURCES ... LIBS ... [GUI] [ALONE] [VIRTUAL_DISPLAY [DESKTOP_SIZE WxH]]
#             [DEFINITIONS ...] [DEPENDS ...])
# GUI tests need a QApplication and run on the offscreen platform; headless tests need QtCore only
# and are also the ones built under the sanitizers. A VIRTUAL_DISPLAY program (GUI, a program of its
# own) runs instead on an X display of its own with a window manager (Xvfb and openbox, started by
# tests/support/on-virtual-display for each test ctest runs): the offscreen platform moves no focus
# and has no window manager, so what depends on which window or tab is in front is proved there.
# DESKTOP_SIZE is that display's size (the launcher's ZENTOR_DESKTOP_SIZE; its own default unless
# given).
#
# The test programs of the folders join one program of their kind (test_headless, test_windows),
# built once (zentor_joined_tests, at the end of tests/CMakeLists.txt), with their SUITE_COSTS and
# SHARED_COST. Each program is a unity build, and a unit compiles the templates and inline code its
# sources share once: the small programs of one or a few sources each compiled all of that again
# for a few tests, and the folders' programs in two trees cost about a quarter more to compile than
# the same sources 32 to a unit. A program stays one of its own when it is ALONE (its definitions
# change the test main, or inline code every source of a program must agree on) or when each of its
# suites takes minutes (COST, PREFIX: the end-to-end tests). DEFINITIONS and DEPENDS are the compile
# definitions and the programs its cases start; they go to whichever program builds the sources.
set(ZENTOR_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZentorTestSuites.cmake)
# What one ctest test should take at most, in seconds at the COST and SUITE_COSTS figures: a long
# suite that would take more runs in parts (cmake/ZentorTestSuites.cmake), so that no single test
# holds a run's end while the other cores are idle.
set(ZENTOR_TEST_LIMIT 120)
# The COST and SUITE_COSTS figures are the main tree's seconds; under the sanitizers a case takes
# five to eight times as long (the live-equals-rebuilt suites, both trees built and run side by side
# on one machine), so that tree's long suites run in parts of their own, sized at eight times their
# figures: a part too many costs a start of a few seconds, a part too few holds the run's end.
if(ZENTOR_SANITIZE)
  set(ZENTOR_TEST_SLOWDOWN 8)
else()
  set(ZENTOR_TEST_SLOWDOWN 1)
endif()

function(zentor_test)
  cmake_parse_arguments(ARG "GUI;ALONE;VIRTUAL_DISPLAY" "NAME;PREFIX;TIMEOUT;COST;SHARED_COST;DESKTOP_SIZE"
                        "SOURCES;LIBS;SUITE_COSTS;DEFINITIONS;DEPENDS" ${ARGN})
  if(ARG_VIRTUAL_DISPLAY AND NOT ARG_GUI)
    message(FATAL_ERROR "zentor_test(${ARG_NAME}): VIRTUAL_DISPLAY is for GUI programs")
  endif()
  if(ARG_DESKTOP_SIZE AND NOT ARG_VIRTUAL_DISPLAY)
    message(FATAL_ERROR "zentor_test(${ARG_NAME}): DESKTOP_SIZE is the size of a VIRTUAL_DISPLAY")
  endif()
  if(ARG_GUI AND ZENTOR_HEADLESS_ONLY)
    return()
  endif()
  if(ARG_ALONE OR ARG_PREFIX OR ARG_COST OR ARG_VIRTUAL_DISPLAY)
    zentor_test_program(${ARGN})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_GUI)
    set(kind windows)
  else()
    set(kind headless)
  endif()
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    set_property(GLOBAL APPEND PROPERTY ZENTOR_JOINED_${kind}_SOURCES ${source})
  endforeach()
  # A package found in the folder itself (GIF::GIF) is seen by the folder alone unless made global.
  get_directory_property(imported_here IMPORTED_TARGETS)
  foreach(lib IN LISTS ARG_LIBS)
    if(lib IN_LIST imported_here)
      set_target_properties(${lib} PROPERTIES IMPORTED_GLOBAL TRUE)
    endif()
  endforeach()
  foreach(list IN ITEMS LIBS DEFINITIONS DEPENDS SUITE_COSTS)
    set_property(GLOBAL APPEND PROPERTY ZENTOR_JOINED_${kind}_${list} ${ARG_${list}})
  endforeach()
  if(ARG_SHARED_COST)
    get_property(shared_cost GLOBAL PROPERTY ZENTOR_JOINED_${kind}_SHARED_COST)
    if(NOT shared_cost)
      set(shared_cost 0)
    endif()
    math(EXPR shared_cost "${shared_cost} + ${ARG_SHARED_COST}")
    set_property(GLOBAL PROPERTY ZENTOR_JOINED_${kind}_SHARED_COST ${shared_cost})
  endif()
  get_property(timeout GLOBAL PROPERTY ZENTOR_JOINED_${kind}_TIMEOUT)
  if(NOT timeout OR ARG_TIMEOUT GREATER timeout)
    set_property(GLOBAL PROPERTY ZENTOR_JOINED_${kind}_TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# The programs the folders' tests joined: test_headless, and test_windows unless the tree is
# headless. SHARED_COST is about what their cases take together, so that ctest starts them among
# the first.
function(zentor_joined_tests)
  foreach(kind IN ITEMS headless windows)
    get_property(sources GLOBAL PROPERTY ZENTOR_JOINED_${kind}_SOURCES)
    if(NOT sources)
      continue()
    endif()
    foreach(list IN ITEMS LIBS DEFINITIONS DEPENDS SUITE_COSTS TIMEOUT SHARED_COST)
      get_property(${list} GLOBAL PROPERTY ZENTOR_JOINED_${kind}_${list})
      list(REMOVE_DUPLICATES ${list})
    endforeach()
    # The short suites' cases, one after another, take about 40 s (the windows' program) and 125 s
    # (the headless one under the sanitizers, many of them waiting on the simulator): GoogleTest's
    # sharding deals them out over tests of some 30 s, which run side by side.
    if(kind STREQUAL "windows")
      set(gui GUI)
      set(shards 2)
    else()
      set(gui)
      set(shards 4)
    endif()
    if(NOT SHARED_COST)
      set(SHARED_COST 0)
    endif()
    math(EXPR SHARED_COST "${SHARED_COST} + 30")
    zentor_test_program(NAME test_${kind} ${gui} SOURCES ${sources} LIBS ${LIBS}
                        DEFINITIONS ${DEFINITIONS} DEPENDS ${DEPENDS} TIMEOUT ${TIMEOUT}
                        SUITE_COSTS ${SUITE_COSTS} SHARED_COST ${SHARED_COST} SHARDS ${shards})
  endforeach()
endfunction()

function(zentor_test_program)
  cmake_parse_arguments(ARG "GUI;ALONE;VIRTUAL_DISPLAY" "NAME;PREFIX;TIMEOUT;COST;SHARED_COST;SHARDS;DESKTOP_SIZE"
                        "SOURCES;LIBS;SUITE_COSTS;DEFINITIONS;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_SHARED_COST)
    set(ARG_SHARED_COST 0)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  if(ARG_GUI)
    target_sources(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gui_main.cpp)
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Widgets)
  else()
    target_sources(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/core_main.cpp)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} zentor_test_support GTest::gtest GTest::gmock)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_DEFINITIONS})
  endif()
  # The programs the cases start are built before the program is linked, not before its sources
  # are compiled (add_dependencies would hold back every compile of a program that joins many
  # folders until, say, the web-view host and all it links were built).
  foreach(program IN LISTS ARG_DEPENDS)
    set_property(TARGET ${ARG_NAME} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
  zentor_use_test_pch(${ARG_NAME})
  zentor_apply_common(${ARG_NAME})
  zentor_moc_where_needed(${ARG_NAME})
  zentor_unity(${ARG_NAME})
  # ctest runs the program's short suites as one test and each long suite as a test of its own
  # (cmake/ZentorTestSuites.cmake, run once the program is linked): TIMEOUT is what one case may
  # take, and a test may take its cases' sum (up to a limit). COST is about what one case takes in
  # seconds, for programs whose suites take minutes: each of their suites runs alone, and ctest
  # starts the costliest first, so they do not run alone at the end of a run. SUITE_COSTS names the
  # few long suites of a program of short ones (Suite=seconds for the whole suite). SHARED_COST is
  # what the short suites take together, for the programs whose cases wait on the simulator or are
  # many: without it a fresh tree's ctest starts them in the order of the folders, and the last one
  # finishes alone. SHARDS tests share the short suites (GoogleTest's sharding). A long suite whose
  # cost passes ZENTOR_TEST_LIMIT runs in parts of whole cases.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suites.cmake)
  string(REPLACE ";" "," suite_costs "${ARG_SUITE_COSTS}")
  set(launcher "")
  if(ARG_VIRTUAL_DISPLAY)
    set(launcher ${CMAKE_SOURCE_DIR}/tests/support/on-virtual-display)
  endif()
  # Tests that follow a clock of the real world, the simulator's (the end-to-end programs, PREFIX)
  # or a window manager's (VIRTUAL_DISPLAY), are labelled "realtime": scripts/test runs them apart
  # from the compiles, where a busy machine would make them late.
  set(labels "")
  if(ARG_VIRTUAL_DISPLAY OR ARG_PREFIX)
    set(labels realtime)
  endif()
  add_custom_command(TARGET ${ARG_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -D EXECUTABLE=$<TARGET_FILE:${ARG_NAME}>
            -D CTEST_FILE=${suites_file}
            -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D PREFIX=${ARG_PREFIX}
            -D CASE_TIMEOUT=${ARG_TIMEOUT}
            -D CASE_COST=${ARG_COST}
            -D SUITE_COSTS=${suite_costs}
            -D SHARED_COST=${ARG_SHARED_COST}
            -D SHARDS=${ARG_SHARDS}
            -D TEST_LIMIT=${ZENTOR_TEST_LIMIT}
            -D SLOWDOWN=${ZENTOR_TEST_SLOWDOWN}
            -D LAUNCHER=${launcher}
            -D DESKTOP_SIZE=${ARG_DESKTOP_SIZE}
            -D LABELS=${labels}
            -D ENVIRONMENT=QT_QPA_PLATFORM=offscreen
            -P ${ZENTOR_TEST_SUITES_SCRIPT}
    COMMENT "Listing the test suites of ${ARG_NAME}"
    VERBATIM)
  # The listing runs when the program is linked, so a change of the script links it again.
  set_property(TARGET ${ARG_NAME} APPEND PROPERTY LINK_DEPENDS ${ZENTOR_TEST_SUITES_SCRIPT})
  # Until the program is built there is no list: a test in its place says so.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites_file}]==])\n"
    "  include([==[${suites_file}]==])\n"
    "else()\n"
    "  add_test([==[${ARG_PREFIX}${ARG_NAME}_NOT_BUILT]==] [==[${ARG_PREFIX}${ARG_NAME}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(zentor_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_options(${ARG_NAME} PRIVATE ${ZENTOR_TEST_DEBUG_FLAGS})
  zentor_use_pch(${ARG_NAME})
  zentor_apply_common(${ARG_NAME})
  zentor_moc_where_needed(${ARG_NAME})
  # A benchmark program of several sources (bench_strategies has seven) is one compile, as a test
  # program is: each of its sources reads Google Benchmark and the library's headers again.
  zentor_unity(${ARG_NAME})
endfunction()
