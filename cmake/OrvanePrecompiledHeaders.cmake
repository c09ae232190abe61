# Precompiled headers for GCC builds. The standard library and JSON headers make up most of what every
# translation unit parses (about 120,000 of its 150,000 lines), so they are parsed once per kind of
# compile line instead of once per source. A header precompiled by GCC serves only compile lines with the
# same code-generation options (position-independent code for libraries, executables for programs, the
# options imported libraries add such as -pthread) and the same macros: so each kind of line gets one
# small owner target that precompiles the headers with no definitions of its own, and every target of
# that kind with a few C++ sources reuses it. (A compile line that still differs is refused the header
# with a -Winvalid-pch warning and parses the headers itself: slower, never wrong.) Sources still include
# what they use: the clang build that checks the locks precompiles nothing, so a missing include fails
# there.
# Only in unoptimised builds: optimised, GCC 12 reports its flow warnings (array bounds, string overflow)
# inside the standard headers when they come precompiled, which -Werror turns into failures.
set(ORVANE_PRECOMPILED_HEADERS_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORVANE_PRECOMPILED_HEADERS_DEFAULT ON)
endif()
option(ORVANE_PRECOMPILED_HEADERS "Precompile the common standard and JSON headers once per kind of compile line" ${ORVANE_PRECOMPILED_HEADERS_DEFAULT})

# The headers most sources include; each is self-contained and reads no macro that sources set first.
set(ORVANE_PRECOMPILED_HEADER_LIST
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <expected> <filesystem> <fstream>
  <functional> <future> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <thread> <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
# A target reuses the precompiled headers when it has at least this many C++ sources.
set(ORVANE_PRECOMPILED_HEADERS_MIN_SOURCES 2)
set(ORVANE_PRECOMPILED_HEADERS_MIN_KIND_SOURCES 20)

# The number of C++ sources of a target; its C sources are left out of the precompiled headers.
function(_orvane_cxx_sources target out)
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR count "${count} + 1")
    elseif(source MATCHES "\\.c$")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# What in a target's usage requirements changes its compile line: Qt (it asks -fPIC of programs too)
# and the compile options other libraries pass on (-pthread, for one). Followed: the target's own
# links, then what each linked target passes on; links written as generator expressions are not
# followed.
function(_orvane_compile_line_traits target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending "")
  endif()
  set(seen "")
  set(traits "")
  list(LENGTH pending left)
  while(left GREATER 0)
    list(POP_FRONT pending current)
    list(LENGTH pending left)
    if(current STREQUAL "" OR current MATCHES "\\$<" OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    # Imported targets are seen only in the folder that found them: Qt's are known by name, and
    # pkg-config's options are in the cache.
    set(options "")
    if(current MATCHES "^Qt6::")
      list(APPEND traits -fPIC)
    elseif(current MATCHES "^PkgConfig::(.+)$")
      set(options "$CACHE{${CMAKE_MATCH_1}_CFLAGS_OTHER}")
    elseif(TARGET ${current})
      get_target_property(options ${current} INTERFACE_COMPILE_OPTIONS)
    endif()
    if(NOT options)
      set(options "")
    endif()
    set(skipNext OFF)
    foreach(option IN LISTS options)
      if(skipNext)
        set(skipNext OFF)
      elseif(option STREQUAL "-isystem")
        set(skipNext ON)
      elseif(NOT option STREQUAL "" AND NOT option MATCHES "\\$<" AND NOT option MATCHES "^-[WDI]")
        list(APPEND traits ${option})
      endif()
    endforeach()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
      list(LENGTH pending left)
    endif()
  endwhile()
  list(REMOVE_DUPLICATES traits)
  list(SORT traits)
  set(${out} "${traits}" PARENT_SCOPE)
endfunction()

# The owner of the precompiled headers of one kind of compile line (`kind`: the kind's key).
function(_orvane_precompiled_owner kind program traits out)
  string(SUBSTRING ${kind} 0 8 key)
  set(owner OrvanePrecompiledHeaders_${key})
  set(source ${CMAKE_BINARY_DIR}/precompiled-headers/${owner}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "int main() { return 0; }\n")
  endif()
  if(program)
    add_executable(${owner} EXCLUDE_FROM_ALL ${source})
  else()
    add_library(${owner} OBJECT EXCLUDE_FROM_ALL ${source})
  endif()
  if(traits)
    target_compile_options(${owner} PRIVATE ${traits})
  endif()
  target_precompile_headers(${owner} PRIVATE ${ORVANE_PRECOMPILED_HEADER_LIST})
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Called once every area has defined its targets. A kind of compile line gets its precompiled headers
# when at least ORVANE_PRECOMPILED_HEADERS_MIN_KIND_SOURCES sources are compiled with it: each header
# takes about 120 MB of the build tree, more than a few sources parsing the headers themselves save.
function(orvane_precompile_common_headers)
  if(NOT ORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  _orvane_layer_targets(${CMAKE_SOURCE_DIR} targets)
  set(kinds "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _orvane_cxx_sources(${target} count)
    if(count LESS ORVANE_PRECOMPILED_HEADERS_MIN_SOURCES)
      continue()
    endif()
    set(program OFF)
    if(type STREQUAL "EXECUTABLE")
      set(program ON)
    endif()
    _orvane_compile_line_traits(${target} traits)
    if(NOT program)
      list(REMOVE_ITEM traits -fPIC)  # a library's code is position-independent already
    endif()
    string(MD5 kind "${program};${traits}")
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      set(kind_${kind}_program ${program})
      set(kind_${kind}_traits "${traits}")
      set(kind_${kind}_targets "")
      set(kind_${kind}_sources 0)
    endif()
    list(APPEND kind_${kind}_targets ${target})
    math(EXPR kind_${kind}_sources "${kind_${kind}_sources} + ${count}")
  endforeach()
  foreach(kind IN LISTS kinds)
    if(kind_${kind}_sources LESS ORVANE_PRECOMPILED_HEADERS_MIN_KIND_SOURCES)
      continue()
    endif()
    _orvane_precompiled_owner(${kind} ${kind_${kind}_program} "${kind_${kind}_traits}" owner)
    foreach(target IN LISTS kind_${kind}_targets)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
  endforeach()
endfunction()
