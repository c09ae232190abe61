# cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P LayerCheckSelftest.cmake
# Configures the tree with -DORVANE_LAYER_CHECK_SELFTEST=ON in a scratch folder (configure only) and checks
# that it fails with one line per broken rule (links and includes), and none for the targets and files
# that keep the rules.
file(REMOVE_RECURSE ${SCRATCH_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR} -G ${GENERATOR}
          -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_LAYER_CHECK_SELFTEST=ON
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE ${SCRATCH_DIR})
# CMake folds the message's lines; join them again before matching.
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")

set(failures "")
if(result EQUAL 0)
  list(APPEND failures "the configuration succeeded")
endif()
foreach(expected
    "OrvaneLayerSelftestUpward \\(Platform/, layer 1\\) links OrvaneCommon \\(Common/, layer 2\\), a higher layer"
    "OrvaneLayerSelftestUpwardFile \\(Platform/, layer 1\\) links OrvaneCommon given as [^ ]*/Common/libOrvaneCommon.so \\(Common/, layer 2\\), a higher layer"
    "OrvaneLayerSelftestUpwardFlag \\(Platform/, layer 1\\) links OrvaneCommon given as -lOrvaneCommon \\(Common/, layer 2\\), a higher layer"
    "OrvaneLayerSelftestProgram of the program App/ links OrvaneLifecycle of the program FileSystem/: programs never link each other"
    "the daemon \\(FileSystem/\\) links Services/ through OrvaneLayerSelftestDaemon -> OrvaneDriveOperations -> OrvaneDrivesService"
    "OrvaneLayerSelftestLowProgram \\(CLI/\\) links OrvaneNetworking \\(Modules/, layer 3\\): CLI/ links only layers 1-2"
    "OrvaneLayerSelftestGenex \\(Platform/\\) links through a generator expression \\(\\$<BUILD_INTERFACE:OrvaneCommon>\\)"
    "Platform/Text/LayerSelftestUpward.h \\(Platform/, layer 1\\) includes Common/Logger/Logger.h \\(Common/, layer 2\\), a higher layer's header"
    "Platform/Text/LayerSelftestAngle.h \\(Platform/, layer 1\\) includes Common/Logger/Logger.h \\(Common/, layer 2\\), a higher layer's header"
    "Platform/Text/LayerSelftestRelative.h \\(Platform/, layer 1\\) includes Common/Logger/Logger.h \\(Common/, layer 2\\), a higher layer's header"
    "Platform/UI/LayerSelftestWindows.cpp \\(Platform/, layer 1\\) includes Common/Logger/Logger.h \\(Common/, layer 2\\), a higher layer's header")
  if(NOT output MATCHES "${expected}")
    list(APPEND failures "missing: ${expected}")
  endif()
endforeach()
foreach(allowed OrvaneLayerSelftestAllowed OrvaneLayerSelftestExempt LayerSelftestAllowed.cpp LayerSelftestAllowed.h)
  if(output MATCHES "${allowed}")
    list(APPEND failures "${allowed} keeps the rules but was named")
  endif()
endforeach()
# Only the selftest targets and planted files break the rules: one line each, nothing of the real tree.
string(REGEX MATCHALL "(a higher layer|never link each other|links Services/ through|links only layers|through a generator expression)"
       lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL 11)
  list(APPEND failures "${count} broken links and includes named instead of 11")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layer check selftest:\n  ${text}\nOutput:\n${output}")
endif()
