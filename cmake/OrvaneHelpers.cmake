# Helpers every area's CMakeLists.txt uses, so warnings, include paths and test labels stay uniform.

# Warnings for our own code; -Werror keeps them from piling up.
function(orvane_set_warnings target)
  if(ORVANE_THREAD_SAFETY_ANALYSIS)
    # The clang build that checks the lock annotations (GUARDED_BY, REQUIRES): only that analysis fails it.
    target_compile_options(${target} PRIVATE -Wthread-safety -Werror=thread-safety)
    return()
  endif()
  # -Wrestrict and -Wmaybe-uninitialized misfire in optimised g++ 12 builds (std::string concatenation,
  # std::expected and std::variant moved through lambdas).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-restrict -Wno-maybe-uninitialized
                                           -Werror)
endfunction()

# orvane_add_library(Name [STATIC|SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Include paths are the source root, so code includes "Platform/Error.h", "Common/Logger/Logger.h".
# Libraries are shared unless STATIC is asked for: every process-wide object (the main queue, the timer
# service, the loggers and the log level) then exists once per process, however many of our libraries the
# process loads. Shared libraries are linked with --no-undefined, so each lists every library it uses.
# With ORVANE_SHARED_LIBRARIES (test builds) a STATIC library is built shared too: each is then linked
# once, instead of into every test program that uses it (the programs were hundreds of megabytes each
# under the sanitizers). Such a library may leave symbols to the libraries its users link (a static
# library never had to list them all), so it is linked without --no-undefined.
# CYCLE_LIBS: libraries of ours whose headers this one includes and that use it in turn (static libraries
# may use each other both ways); linked like PUBLIC_LIBS when static, not at all when built shared (the
# headers it includes from them must then need no symbol of theirs).
function(orvane_add_library name)
  cmake_parse_arguments(ARG "STATIC;SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;CYCLE_LIBS" ${ARGN})
  set(kind SHARED)
  set(complete ON)
  if(ARG_STATIC AND NOT ARG_SHARED)
    if(ORVANE_SHARED_LIBRARIES)
      set(complete OFF)
    else()
      set(kind STATIC)
    endif()
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  if(NOT complete)
    # Compiled exactly as the static library is (no "<name>_EXPORTS" definition): the same objects.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(NOT complete)
    # A static library's private libraries are linked by its users: so they are for the shared build of it.
    foreach(library IN LISTS ARG_PRIVATE_LIBS)
      target_link_libraries(${name} INTERFACE "$<LINK_ONLY:${library}>")
    endforeach()
  endif()
  if(ARG_CYCLE_LIBS AND kind STREQUAL "STATIC")
    target_link_libraries(${name} PUBLIC ${ARG_CYCLE_LIBS})
  endif()
  if(kind STREQUAL "SHARED" AND complete)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  orvane_set_warnings(${name})
endfunction()

# orvane_add_executable(Name SOURCES ... [LIBS ...])
function(orvane_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  orvane_set_warnings(${name})
endfunction()

# orvane_add_test(Name SOURCES ... [LIBS ...] [LABELS unit|integration|fuse|ui] [TIMEOUT seconds]
#                 [INTEGRATION_TESTS gtest-filter])
# One GoogleTest binary; every TEST becomes one ctest entry with the labels given (default unit). The tests
# that INTEGRATION_TESTS matches (child processes, crashes: "Suite.Name:Other.*") carry the label
# integration instead.
function(orvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;INTEGRATION_TESTS" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The discovery's properties take one word a value (a second label would be read as a property name and
  # the time-out after it lost): the first label goes there, and a file that ctest reads after the
  # discovered tests gives them every label.
  list(GET ARG_LABELS 0 firstLabel)
  list(LENGTH ARG_LABELS labelCount)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  orvane_set_warnings(${name})
  if(ARG_INTEGRATION_TESTS)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "-${ARG_INTEGRATION_TESTS}"
      PROPERTIES LABELS ${firstLabel} TIMEOUT ${ARG_TIMEOUT})
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "${ARG_INTEGRATION_TESTS}"
      PROPERTIES LABELS integration TIMEOUT ${ARG_TIMEOUT})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${firstLabel} TIMEOUT ${ARG_TIMEOUT})
    if(labelCount GREATER 1)
      file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}Labels.cmake
        "foreach(test IN LISTS ${name}_TESTS)\n"
        "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
        "endforeach()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}Labels.cmake)
    endif()
  endif()
endfunction()

# orvane_test_uses_daemon(Name): the test starts the real file-system daemon, built before it and named to it
# as ORVANE_DRIVEFS_PATH.
function(orvane_test_uses_daemon name)
  add_dependencies(${name} OrvaneDriveFS)
  target_compile_definitions(${name} PRIVATE ORVANE_DRIVEFS_PATH="$<TARGET_FILE:OrvaneDriveFS>")
endfunction()

# orvane_add_benchmark(Name SOURCES ... [LIBS ...])
function(orvane_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# Tests that start the product's processes (the application, the daemons, the command-line tool, X
# clients) run each in a desktop session of its own (tests/support/TestSession/test-session.sh): a session
# bus, a keyring and a runtime folder of their own, and with ORVANE_TEST_SESSION_DISPLAY an X server of
# their own. Their worlds keep their homes, folders, mounts and ports apart already, so such tests run
# beside each other. ORVANE_TEST_SESSION and ORVANE_TEST_SESSION_DISPLAY go before a test's command.
set(ORVANE_TEST_SESSION ${CMAKE_SOURCE_DIR}/tests/support/TestSession/test-session.sh --)
set(ORVANE_TEST_SESSION_DISPLAY ${CMAKE_SOURCE_DIR}/tests/support/TestSession/test-session.sh --display --)
# A test of the product's processes takes tens of seconds where most tests take one: ctest starts such
# tests first (COST), so none is left to run alone at the end. (Once a tree has run its tests, ctest orders
# them by the times it measured.) They count as one processor each: ctest would start a test that asks for
# two only when two are free at once, which in a full run is at the end.
set(ORVANE_PROCESS_TEST_COST 30)
# At most ORVANE_PROCESS_TEST_SLOTS of them run at once, beside the other tests (twelve at once under the
# sanitizers, with an application, a daemon and a tool each, starve each other's time-outs), and whichever
# slot is free takes the next one: each asks ctest for one slot of the resource orvane_process, and the
# build folder's orvane-test-resources.json has that many. ctest allocates resources only with such a file:
# scripts/test.sh passes it (--resource-spec-file), and the test file sets it as CTEST_RESOURCE_SPEC_FILE,
# so a plain ctest in the build folder keeps the bound too (a --resource-spec-file given to ctest wins). A
# test's time-out counts from its start, not from the time it waited for a slot.
set(ORVANE_PROCESS_TEST_SLOTS 5)
set(ORVANE_TEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/orvane-test-resources.json)
file(CONFIGURE OUTPUT ${ORVANE_TEST_RESOURCE_SPEC_FILE} CONTENT [[{
  "version": {"major": 1, "minor": 0},
  "local": [{"orvane_process": [{"id": "0", "slots": @ORVANE_PROCESS_TEST_SLOTS@}]}]
}
]] @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/OrvaneTestResources.cmake
  CONTENT "set(CTEST_RESOURCE_SPEC_FILE \"@ORVANE_TEST_RESOURCE_SPEC_FILE@\")\n" @ONLY)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
  ${CMAKE_BINARY_DIR}/OrvaneTestResources.cmake)

# orvane_process_test_properties(Variable): the properties of a test of the product's processes (its cost
# and its slot), as a list for set_tests_properties or gtest_discover_tests.
function(orvane_process_test_properties out)
  set(${out} COST ${ORVANE_PROCESS_TEST_COST} RESOURCE_GROUPS orvane_process:1 PARENT_SCOPE)
endfunction()

# orvane_test_session(Target [DISPLAY]): the tests GoogleTest's discovery finds in Target run in a session
# of their own (call it before gtest_discover_tests).
function(orvane_test_session target)
  cmake_parse_arguments(ARG "DISPLAY" "" "" ${ARGN})
  if(ARG_DISPLAY)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ORVANE_TEST_SESSION_DISPLAY}")
  else()
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ORVANE_TEST_SESSION}")
  endif()
endfunction()
