# The layers of the source tree and the configure-time check that keeps links pointing downwards.
#
# A target belongs to the folder its CMakeLists.txt sits in (or the folder its ORVANE_LAYER_AREA property
# names), and through it to the layer of the longest folder below that lists it. The check fails the
# configuration when
#   - a target links a target of a higher layer;
#   - a program links another program (programs are the folders of the top layer; "A+B" makes one program
#     of two folders), but for the links ORVANE_PROGRAM_LINKS allows;
#   - the daemon links, directly or through others, anything of a folder ORVANE_DAEMON_NEVER_LINKS names;
#   - a program of ORVANE_LOW_PROGRAMS links above ORVANE_LOW_PROGRAMS_TOP_LAYER;
#   - a target links through a generator expression (the check could not see where it points);
#   - a source file or header includes a header of a higher layer ("Common/..." from Platform/): every
#     file of the layers' folders is read for its #include lines, "..." and <...> (these when the header
#     is one of the tree's), a path beginning with ./ or ../ taken from the including file's folder.
# A link given as a library file (a path ending in libName.so or libName.a) or as -lName, where Name is one
# of our libraries, is a link to that library.
# Targets in ORVANE_LAYER_EXEMPT folders (tests and benchmarks) may link anything; a target in no listed
# folder is an error, so a new top-level folder is given its layer here before it builds.

# Lowest first; one entry a layer, its folders separated by spaces.
set(ORVANE_LAYERS
  "Platform"
  "Common"
  "CQRS Locking Modules Upload PartnerIntegrations"
  "Components Services"
  "FileSystem App CLI FinderExtension Uninstaller LauncherHelper UI CloneExtension")
set(ORVANE_PROGRAM_LINKS "App>UI")
set(ORVANE_DAEMON FileSystem)
set(ORVANE_DAEMON_NEVER_LINKS Services)
set(ORVANE_LOW_PROGRAMS CLI FinderExtension)
set(ORVANE_LOW_PROGRAMS_TOP_LAYER 2)
set(ORVANE_LAYER_EXEMPT tests bench)

# Sets <prefix>_LAYER (1-based, 0 when exempt, -1 when in no listed folder), <prefix>_FOLDER (the listed
# folder, with a trailing slash) and <prefix>_PROGRAM (the program's first folder, top layer only).
function(_orvane_layer_of target prefix)
  get_target_property(area ${target} ORVANE_LAYER_AREA)
  if(NOT area)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR} ${dir})
  endif()
  _orvane_layer_of_area("${area}" result)
  set(${prefix}_LAYER ${result_LAYER} PARENT_SCOPE)
  set(${prefix}_FOLDER ${result_FOLDER} PARENT_SCOPE)
  set(${prefix}_PROGRAM "${result_PROGRAM}" PARENT_SCOPE)
endfunction()

# The same for a folder (or file) path relative to the source root.
function(_orvane_layer_of_area area prefix)
  set(layer -1)
  set(folder "${area}/")
  set(program "")
  foreach(exempt IN LISTS ORVANE_LAYER_EXEMPT)
    if("${area}/" MATCHES "^${exempt}/")
      set(layer 0)
    endif()
  endforeach()
  if(layer EQUAL -1)
    set(best 0)
    set(index 0)
    list(LENGTH ORVANE_LAYERS layerCount)
    foreach(entry IN LISTS ORVANE_LAYERS)
      math(EXPR index "${index} + 1")
      string(REPLACE " " ";" groups "${entry}")
      foreach(group IN LISTS groups)
        string(REPLACE "+" ";" members "${group}")
        list(GET members 0 first)
        foreach(member IN LISTS members)
          string(LENGTH "${member}" length)
          if("${area}/" MATCHES "^${member}/" AND length GREATER best)
            set(best ${length})
            set(layer ${index})
            set(folder "${member}/")
            if(index EQUAL layerCount)
              set(program ${first})
            else()
              set(program "")
            endif()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endif()
  set(${prefix}_LAYER ${layer} PARENT_SCOPE)
  set(${prefix}_FOLDER ${folder} PARENT_SCOPE)
  set(${prefix}_PROGRAM "${program}" PARENT_SCOPE)
endfunction()

# Our targets that `target` links directly (imported targets, flags and outside files left out). A library
# file or -l flag that names one of our libraries (see _orvane_layer_library_names) counts as that library;
# the way it was given is left in _orvane_link_given_<target>_<library> for the messages. The links written
# as generator expressions (but for the $<LINK_ONLY:...> CMake writes itself) go to `genexOut`: the check
# cannot tell where they point, so it refuses them.
function(_orvane_layer_links target out genexOut)
  get_target_property(type ${target} TYPE)
  set(items "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  set(result "")
  set(genex "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "\\$<")
      list(APPEND genex "${item}")
      continue()
    endif()
    if(NOT TARGET "${item}")
      set(name "")
      if(item MATCHES "^-l(.+)$")
        set(name "${CMAKE_MATCH_1}")
      elseif(item MATCHES "/")
        get_filename_component(file "${item}" NAME)
        if(file MATCHES "^lib(.+)\\.(so|a)(\\.[0-9.]+)?$")
          set(name "${CMAKE_MATCH_1}")
        endif()
      endif()
      if(name STREQUAL "" OR NOT DEFINED _orvane_library_named_${name})
        continue()
      endif()
      set(given "${item}")
      set(item ${_orvane_library_named_${name}})
      set(_orvane_link_given_${target}_${item} "${given}" PARENT_SCOPE)
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND result ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
  set(${genexOut} "${genex}" PARENT_SCOPE)
endfunction()

# Sets _orvane_library_named_<file name> to the library of that file name (its OUTPUT_NAME, else its
# target name), for each of our libraries among `targets`: what a link by file or -l names.
macro(_orvane_layer_library_names targets)
  foreach(_library IN LISTS ${targets})
    get_target_property(_type ${_library} TYPE)
    if(_type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
      get_target_property(_name ${_library} OUTPUT_NAME)
      if(NOT _name)
        set(_name ${_library})
      endif()
      set(_orvane_library_named_${_name} ${_library})
    endif()
  endforeach()
endmacro()

function(_orvane_layer_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _orvane_layer_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# The layer of each folder, remembered across the files of the scan below.
function(_orvane_layer_of_folder folder out)
  if(NOT DEFINED _orvane_folder_layer_${folder})
    _orvane_layer_of_area("${folder}" result)
    set(_orvane_folder_layer_${folder} ${result_LAYER} PARENT_SCOPE)
    set(${out} ${result_LAYER} PARENT_SCOPE)
  else()
    set(${out} ${_orvane_folder_layer_${folder}} PARENT_SCOPE)
  endif()
endfunction()

# Appends to `problemsVar` each #include "..." of a file under base/<a layer's folder> that names a header
# of a higher layer. Paths are taken relative to base, so a tree of planted files can stand for the source.
function(_orvane_check_includes base problemsVar)
  set(problems ${${problemsVar}})
  set(roots "")
  foreach(entry IN LISTS ORVANE_LAYERS)
    string(REGEX REPLACE "[ +]" ";" members "${entry}")
    foreach(member IN LISTS members)
      string(REGEX REPLACE "/.*" "" root "${member}")
      list(APPEND roots ${root})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES roots)
  foreach(root IN LISTS roots)
    if(NOT IS_DIRECTORY "${base}/${root}")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE "${base}" "${base}/${root}/*.h" "${base}/${root}/*.hpp" "${base}/${root}/*.cpp"
         "${base}/${root}/*.c")
    foreach(file IN LISTS files)
      get_filename_component(folder "${file}" DIRECTORY)
      _orvane_layer_of_folder("${folder}" fromLayer)
      if(fromLayer LESS_EQUAL 0)
        continue()
      endif()
      file(STRINGS "${base}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*(\"[^\"]+/[^\"]+\"|<[^>]+/[^>]+>)")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
          # <...>: ours only when the tree has that header (<CLI/CLI.hpp> is the CLI11 library's).
          if(NOT EXISTS "${base}/${header}" AND NOT EXISTS "${CMAKE_SOURCE_DIR}/${header}")
            continue()
          endif()
        elseif(header MATCHES "^\\.\\.?/")
          # From the including file's folder: "../../Common/Logger/Logger.h" from Platform/Text/.
          get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${base}/${folder}")
          file(RELATIVE_PATH header "${base}" "${resolved}")
          if(header MATCHES "^\\.\\./")
            continue()
          endif()
        endif()
        get_filename_component(headerFolder "${header}" DIRECTORY)
        _orvane_layer_of_folder("${headerFolder}" toLayer)
        if(toLayer GREATER fromLayer)
          _orvane_layer_of_area("${folder}" from)
          _orvane_layer_of_area("${headerFolder}" to)
          list(APPEND problems "${file} (${from_FOLDER}, layer ${fromLayer}) includes ${header} (${to_FOLDER}, layer ${toLayer}), a higher layer's header")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${problemsVar} "${problems}" PARENT_SCOPE)
endfunction()

# Checks every target defined so far; run at the end of the top-level CMakeLists.txt.
function(orvane_check_layers)
  _orvane_layer_targets(${CMAKE_SOURCE_DIR} targets)
  _orvane_layer_library_names(targets)
  set(problems "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    _orvane_layer_of(${target} from)
    if(from_LAYER EQUAL 0)
      continue()
    endif()
    if(from_LAYER EQUAL -1)
      list(APPEND problems "${target} (${from_FOLDER}) is in no layer: give its folder one in cmake/OrvaneLayers.cmake")
      continue()
    endif()
    _orvane_layer_links(${target} links genexLinks)
    set(_orvane_links_${target} "${links}")
    foreach(genex IN LISTS genexLinks)
      string(REPLACE ";" "," genex "${genex}")
      list(APPEND problems "${target} (${from_FOLDER}) links through a generator expression (${genex}), which the check cannot follow: name the target itself")
    endforeach()
    foreach(link IN LISTS links)
      _orvane_layer_of(${link} to)
      set(given "")
      if(DEFINED _orvane_link_given_${target}_${link})
        set(given " given as ${_orvane_link_given_${target}_${link}}")
      endif()
      if(to_LAYER EQUAL 0)
        list(APPEND problems "${target} (${from_FOLDER}) links ${link}${given} (${to_FOLDER}), which is outside the layers")
      elseif(to_LAYER GREATER from_LAYER)
        list(APPEND problems "${target} (${from_FOLDER}, layer ${from_LAYER}) links ${link}${given} (${to_FOLDER}, layer ${to_LAYER}), a higher layer")
      elseif(from_PROGRAM AND to_PROGRAM AND NOT from_PROGRAM STREQUAL to_PROGRAM
             AND NOT "${from_PROGRAM}>${to_PROGRAM}" IN_LIST ORVANE_PROGRAM_LINKS)
        list(APPEND problems "${target} of the program ${from_PROGRAM}/ links ${link} of the program ${to_PROGRAM}/: programs never link each other")
      endif()
      if(from_PROGRAM IN_LIST ORVANE_LOW_PROGRAMS AND to_LAYER GREATER ORVANE_LOW_PROGRAMS_TOP_LAYER
         AND NOT to_PROGRAM STREQUAL from_PROGRAM)
        list(APPEND problems "${target} (${from_FOLDER}) links ${link} (${to_FOLDER}, layer ${to_LAYER}): ${from_PROGRAM}/ links only layers 1-${ORVANE_LOW_PROGRAMS_TOP_LAYER}")
      endif()
    endforeach()
  endforeach()

  # The daemon: a walk through everything each of its targets links, remembering who linked what first.
  foreach(target IN LISTS targets)
    _orvane_layer_of(${target} from)
    if(NOT from_PROGRAM STREQUAL ORVANE_DAEMON)
      continue()
    endif()
    set(queue ${target})
    set(seen ${target})
    while(queue)
      list(POP_FRONT queue current)
      if(NOT DEFINED _orvane_links_${current})
        _orvane_layer_links(${current} _orvane_links_${current} ignoredGenex)
      endif()
      foreach(link IN LISTS _orvane_links_${current})
        if(link IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${link})
        set(_orvane_via_${link} ${current})
        _orvane_layer_of(${link} to)
        foreach(forbidden IN LISTS ORVANE_DAEMON_NEVER_LINKS)
          if(to_FOLDER MATCHES "^${forbidden}/")
            set(chain ${link})
            set(step ${link})
            while(NOT step STREQUAL target)
              set(step ${_orvane_via_${step}})
              string(PREPEND chain "${step} -> ")
            endwhile()
            list(APPEND problems "the daemon (${ORVANE_DAEMON}/) links ${forbidden}/ through ${chain}")
          endif()
        endforeach()
        list(APPEND queue ${link})
      endforeach()
    endwhile()
    foreach(link IN LISTS seen)
      unset(_orvane_via_${link})
    endforeach()
  endforeach()

  _orvane_check_includes("${CMAKE_SOURCE_DIR}" problems)
  get_property(planted GLOBAL PROPERTY ORVANE_LAYER_SELFTEST_SOURCES)
  if(planted)
    _orvane_check_includes("${planted}" problems)
  endif()

  if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer check failed (cmake/OrvaneLayers.cmake):\n  ${text}")
  endif()
endfunction()

# -DORVANE_LAYER_CHECK_SELFTEST=ON: targets that break each rule once (an upward link also given as a file
# and as -l), and one that breaks none, so a test can see the check fail for each reason (and not for the
# allowed one); and a tree of planted files, read as if it were the source root, with an upward include of
# each kind ("...", <...>, "../..", and one from the Qt glue of Platform/UI/, which is Platform too) and
# includes that keep the rules.
function(orvane_add_layer_check_selftest_targets)
  set(planted "${CMAKE_BINARY_DIR}/layer-selftest-sources")
  file(REMOVE_RECURSE "${planted}")
  file(WRITE "${planted}/Platform/Text/LayerSelftestUpward.h" "#pragma once\n#include <string>\n#include \"Common/Logger/Logger.h\"\n")
  file(WRITE "${planted}/Platform/Text/LayerSelftestAngle.h" "#pragma once\n#include <Common/Logger/Logger.h>\n")
  file(WRITE "${planted}/Platform/Text/LayerSelftestRelative.h" "#pragma once\n#include \"../../Common/Logger/Logger.h\"\n")
  file(WRITE "${planted}/Platform/UI/LayerSelftestWindows.cpp" "#include <QFont>\n#include \"Common/Logger/Logger.h\"\n")
  file(WRITE "${planted}/Platform/Text/LayerSelftestAllowed.h"
       "#pragma once\n#include <CLI/CLI.hpp>\n#include <nlohmann/json.hpp>\n#include \"../Error.h\"\n#include \"./JsonText.h\"\n")
  file(WRITE "${planted}/Services/LayerSelftestAllowed.cpp"
       "#include \"Platform/Error.h\"\n#include \"Components/Strings/FixedText.h\"\n#include <Common/Logger/Logger.h>\n#include \"../Components/Strings/FixedText.h\"\n")
  set_property(GLOBAL PROPERTY ORVANE_LAYER_SELFTEST_SOURCES "${planted}")
  foreach(case
      "Upward;Platform;OrvaneCommon"
      "UpwardFile;Platform;${CMAKE_BINARY_DIR}/Common/libOrvaneCommon.so"
      "UpwardFlag;Platform;-lOrvaneCommon"
      "Genex;Platform;$<BUILD_INTERFACE:OrvaneCommon>"
      "Program;App;OrvaneLifecycle"
      "Daemon;FileSystem;OrvaneDriveOperations"
      "LowProgram;CLI;OrvaneNetworking"
      "Allowed;FileSystem;OrvaneSimpleDataCipher;OrvaneNetworking;OrvaneCommon"
      "Exempt;tests;OrvaneApp;OrvaneLifecycle")
    list(POP_FRONT case name area)
    add_library(OrvaneLayerSelftest${name} INTERFACE)
    set_target_properties(OrvaneLayerSelftest${name} PROPERTIES ORVANE_LAYER_AREA ${area})
    target_link_libraries(OrvaneLayerSelftest${name} INTERFACE ${case})
  endforeach()
endfunction()
