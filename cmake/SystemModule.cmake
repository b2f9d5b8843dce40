# Modules, their variants, and the programs built from them.
#
# A module is one folder of portable C++ with the headers it offers. It is compiled in three
# variants, each a target of its own that links the same variant of the modules it declares:
#   <name>_host  static library for the unit tests: warnings as errors, AddressSanitizer, UBSan;
#   <name>_tool  static library for the host tools and benchmarks: optimised, no sanitizers;
#   <name>_dos   real-mode objects for the DOS programs.
# The host libraries are built only when a test or a tool links them.
# <name>_headers carries only the include path: the module's public headers and those of the
# modules it declares. That path holds nothing else (each header is linked into a folder of the
# build tree as <name>/<header>), so an include of a module not declared, or of one above,
# fails to compile. Includes are written from the top: "fields/Numbers.h".

include(${CMAKE_CURRENT_LIST_DIR}/DosFlags.cmake)
set(SYSTEM_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SYSTEM_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

add_library(host_flags INTERFACE)
target_compile_options(host_flags INTERFACE
  -Wall -Wextra -Werror -g -O1 ${SYSTEM_CHARSET}
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(host_flags INTERFACE -fsanitize=address,undefined)

add_library(tool_flags INTERFACE)
target_compile_options(tool_flags INTERFACE -Wall -Wextra -Werror -O3 ${SYSTEM_CHARSET})
# The tools are optimised at link time, where the compiler warns again: errors there too.
target_link_options(tool_flags INTERFACE -Werror)

# Real-mode flags for an object library. Every such library is also noted in the order of
# definition, the lowest layer first: DOS links list their objects in that order.
function(dos_flags target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS} -flto>
    $<$<COMPILE_LANGUAGE:ASM>:-m16 -march=i386>)
  set_property(GLOBAL APPEND PROPERTY SYSTEM_DOS_OBJECT_LIBRARIES ${target})
endfunction()

# system_stage_headers(<folder> <prefix> <headers...>): the headers, as <folder>/<prefix>/<name>.
function(system_stage_headers folder prefix)
  file(REMOVE_RECURSE ${folder}/${prefix})
  file(MAKE_DIRECTORY ${folder}/${prefix})
  foreach(header ${ARGN})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${folder}/${prefix}/${name} SYMBOLIC)
  endforeach()
endfunction()

# system_module(<name> [HEADERS_ONLY] [HOST_ONLY] [DEPENDS <modules>...] [INTERNAL <headers>...]
#               [PER_BUILD <headers>...]): the current folder as a module (HOST_ONLY: without the
# DOS variant, for code that only host programs carry). Its sources are every
# .cpp there (none with HEADERS_ONLY), its public headers every .h but the INTERNAL ones, which
# only its own sources and the unit tests that link it see. A PER_BUILD header is one choice
# that each build makes its own way, in one file per build: host/<header> for the host variants
# (tests and tools), dos/<header> for the DOS one. Only the module's own sources see it, as
# "<name>/<header>"; commands that compile the sources themselves add
# -I${SYSTEM_INCLUDE_ROOT}/<name>-host or -dos.
function(system_module name)
  cmake_parse_arguments(PARSE_ARGV 1 mod "HEADERS_ONLY;HOST_ONLY" "" "DEPENDS;INTERNAL;PER_BUILD")
  set(sources)
  if(NOT mod_HEADERS_ONLY)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  system_module_headers(${name} DEPENDS ${mod_DEPENDS} INTERNAL ${mod_INTERNAL})
  set_target_properties(${name}_headers PROPERTIES SYSTEM_SOURCES "${sources}")
  foreach(build host dos)
    set(chosen)
    foreach(header ${mod_PER_BUILD})
      list(APPEND chosen ${CMAKE_CURRENT_SOURCE_DIR}/${build}/${header})
    endforeach()
    if(chosen)
      system_stage_headers(${SYSTEM_INCLUDE_ROOT}/${name}-${build} ${name} ${chosen})
      set_target_properties(${name}_headers PROPERTIES
        SYSTEM_PER_BUILD_${build} ${SYSTEM_INCLUDE_ROOT}/${name}-${build})
    endif()
  endforeach()
  system_variant(${name} host "${sources}" ${mod_DEPENDS})
  system_variant(${name} tool "${sources}" ${mod_DEPENDS})
  if(NOT mod_HOST_ONLY)
    system_variant(${name} dos "${sources}" ${mod_DEPENDS})
  endif()
endfunction()

# system_module_headers(<name> [DEPENDS ...] [INTERNAL ...]): only <name>_headers, for a module
# whose variants are built otherwise (the platform: fakes on the host, the real thing for DOS).
function(system_module_headers name)
  cmake_parse_arguments(PARSE_ARGV 1 mod "" "" "DEPENDS;INTERNAL")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(internal)
  foreach(header ${mod_INTERNAL})
    list(APPEND internal ${CMAKE_CURRENT_SOURCE_DIR}/${header})
  endforeach()
  if(internal)
    list(REMOVE_ITEM headers ${internal})
  endif()

  set(public_dir ${SYSTEM_INCLUDE_ROOT}/${name})
  set(internal_dir ${SYSTEM_INCLUDE_ROOT}/${name}-internal)
  system_stage_headers(${public_dir} ${name} ${headers})
  file(REMOVE_RECURSE ${internal_dir})
  if(internal)
    system_stage_headers(${internal_dir} ${name} ${internal})
  endif()

  set_property(GLOBAL APPEND PROPERTY SYSTEM_MODULES ${name})
  set_property(GLOBAL PROPERTY SYSTEM_MODULE_${name}_DEPENDS ${mod_DEPENDS})
  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE ${public_dir})
  foreach(dep ${mod_DEPENDS})
    target_link_libraries(${name}_headers INTERFACE ${dep}_headers)
  endforeach()
  if(internal)
    set_target_properties(${name}_headers PROPERTIES SYSTEM_INTERNAL_INCLUDE ${internal_dir})
  endif()
endfunction()

# system_internal_headers(<target> <module>): the module's internal headers, for its own sources
# and its unit tests.
function(system_internal_headers target module)
  if(TARGET ${module}_headers)
    get_target_property(internal_dir ${module}_headers SYSTEM_INTERNAL_INCLUDE)
    if(internal_dir)
      target_include_directories(${target} PRIVATE ${internal_dir})
    endif()
  endif()
endfunction()

# system_variant(<name> <host|tool|dos> <sources> <dependencies...>): one variant of a module
# (also used for a platform backend, which names its own sources).
function(system_variant name variant sources)
  set(target ${name}_${variant})
  if(NOT sources)
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  elseif(variant STREQUAL "dos")
    add_library(${target} OBJECT ${sources})
    dos_flags(${target})
    set(scope PUBLIC)
  else()
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  endif()
  if(TARGET ${name}_headers)
    target_link_libraries(${target} ${scope} ${name}_headers)
    if(sources)
      system_internal_headers(${target} ${name})
      set(build host)
      if(variant STREQUAL "dos")
        set(build dos)
      endif()
      get_target_property(per_build ${name}_headers SYSTEM_PER_BUILD_${build})
      if(per_build)
        target_include_directories(${target} PRIVATE ${per_build})
      endif()
    endif()
  endif()
  if(sources AND NOT variant STREQUAL "dos")
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(variant STREQUAL "host")
    target_link_libraries(${target} ${scope} host_flags)
  elseif(variant STREQUAL "tool")
    target_link_libraries(${target} ${scope} tool_flags)
    if(sources)
      set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
    endif()
  endif()
  foreach(dep ${ARGN})
    target_link_libraries(${target} ${scope} ${dep}_${variant})
  endforeach()
endfunction()

# Include folders of a module and what it declares, for commands that are not CMake targets.
function(system_include_flags out name)
  set(${out} "-I$<JOIN:$<TARGET_PROPERTY:${name}_headers,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
      PARENT_SCOPE)
endfunction()

# unit_test(<name> <sources...> DEPENDS <modules...>): a GoogleTest binary registered with CTest
# (label unit), against the host variant of the modules it tests (their internal headers
# included).
function(unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "DEPENDS")
  if(NOT test_DEPENDS)
    message(FATAL_ERROR "unit_test(${name}): name the modules it tests with DEPENDS")
  endif()
  add_executable(${name} ${test_UNPARSED_ARGUMENTS})
  foreach(module ${test_DEPENDS})
    target_link_libraries(${name} PRIVATE ${module}_host)
    system_internal_headers(${name} ${module})
  endforeach()
  target_link_libraries(${name} PRIVATE platform_fakes GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
include(GoogleTest)

# host_tool(<name> <sources...> [DEPENDS <modules...>] [HEADERS <modules...>]): a host command,
# optimised and without the sanitizers, linking the tool variant of the modules it calls
# (DEPENDS) and only the include path of those whose headers are all it uses (HEADERS).
function(host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "" "DEPENDS;HEADERS")
  add_executable(${name} ${tool_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE tool_flags)
  foreach(module ${tool_DEPENDS})
    target_link_libraries(${name} PRIVATE ${module}_tool)
  endforeach()
  foreach(module ${tool_HEADERS})
    target_link_libraries(${name} PRIVATE ${module}_headers)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  target_link_options(${name} PRIVATE -Wl,--gc-sections)
endfunction()

# The real-mode object libraries a target needs: itself and, through its links, every one below.
function(_dos_object_libraries out)
  set(result ${${out}})
  foreach(item ${ARGN})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET ${item} OR item IN_LIST result OR item IN_LIST _dos_visited)
      continue()
    endif()
    list(APPEND _dos_visited ${item})
    get_target_property(type ${item} TYPE)
    set(links)
    get_target_property(interface_links ${item} INTERFACE_LINK_LIBRARIES)
    if(interface_links)
      list(APPEND links ${interface_links})
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own_links ${item} LINK_LIBRARIES)
      if(own_links)
        list(APPEND links ${own_links})
      endif()
    endif()
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND result ${item})
    endif()
    _dos_object_libraries(result ${links})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# add_dos_executable(<target> <path/NAME.EXE> <object libraries...> [LINK_SCRIPTS <files...>]):
# links real-mode objects with the platform's linker script into an MZ executable: the object
# libraries named and every one they link (so naming a module's <name>_dos brings its
# dependencies and the run-time). Each extra script is read as an implicit linker script (checks
# of this program's own). The symbols the link needs are checked against the run-time's
# allow-list (CheckDosSymbols.cmake); the link optimises across all objects.
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
function(add_dos_executable target output)
  cmake_parse_arguments(PARSE_ARGV 2 dos "" "" "LINK_SCRIPTS")
  get_filename_component(dir ${output} DIRECTORY)
  get_filename_component(stem ${output} NAME_WE)
  set(needed)
  _dos_object_libraries(needed ${dos_UNPARSED_ARGUMENTS})
  get_property(defined GLOBAL PROPERTY SYSTEM_DOS_OBJECT_LIBRARIES)
  set(libs)
  foreach(lib ${defined})
    if(lib IN_LIST needed)
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(objects)
  foreach(lib ${libs})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  string(REPLACE ";" "|" extra_scripts "${dos_LINK_SCRIPTS}")
  add_custom_command(
    OUTPUT ${output}
    BYPRODUCTS ${dir}/${stem}.map
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DNM=${CMAKE_NM}
            -DOBJCOPY=${CMAKE_OBJCOPY} -DSCRIPT=${DOS_LINKER_SCRIPT} -DEXE=${output}
            -DMAP=${dir}/${stem}.map -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${stem}.link
            "-DEXTRA_SCRIPTS=${extra_scripts}" -P ${SYSTEM_CMAKE_DIR}/DosLink.cmake ${objects}
    DEPENDS ${objects} ${DOS_LINKER_SCRIPT} ${dos_LINK_SCRIPTS} ${SYSTEM_CMAKE_DIR}/DosLink.cmake
            ${SYSTEM_CMAKE_DIR}/DosFlags.cmake ${SYSTEM_CMAKE_DIR}/CheckDosSymbols.cmake
    COMMENT "Linking DOS program ${stem}"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  # Makefile generators order object libraries of other folders only through target links.
  add_dependencies(${target} ${libs})
endfunction()

# dos_program(<target> <path/NAME.EXE> <sources...> DEPENDS <modules...> [HEADERS <modules...>]
#             [LINK_SCRIPTS ...]): a DOS program of its own sources on the modules it names
# (platform for the run-time alone); HEADERS as for host_tool. Its objects: <target>_objects.
function(dos_program target output)
  cmake_parse_arguments(PARSE_ARGV 2 prog "" "" "DEPENDS;HEADERS;LINK_SCRIPTS")
  add_library(${target}_objects OBJECT ${prog_UNPARSED_ARGUMENTS})
  dos_flags(${target}_objects)
  foreach(module ${prog_DEPENDS})
    target_link_libraries(${target}_objects PRIVATE ${module}_dos)
  endforeach()
  foreach(module ${prog_HEADERS})
    target_link_libraries(${target}_objects PRIVATE ${module}_headers)
  endforeach()
  set(scripts)
  if(prog_LINK_SCRIPTS)
    set(scripts LINK_SCRIPTS ${prog_LINK_SCRIPTS})
  endif()
  add_dos_executable(${target} ${output} ${target}_objects ${scripts})
endfunction()

# system_module_graph(<file.dot> [<extra Graphviz lines>...]): the modules and the dependencies
# they declare, as a Graphviz graph; docs/modules.png is it drawn without the edges that follow
# from others: tred build/modules.dot | dot -Tpng -o docs/modules.png
function(system_module_graph file)
  get_property(modules GLOBAL PROPERTY SYSTEM_MODULES)
  set(text "digraph modules {\n  node [shape=box, fontname=\"Helvetica\"];\n")
  foreach(module ${modules})
    string(APPEND text "  \"${module}\";\n")
  endforeach()
  foreach(line ${ARGN})
    string(APPEND text "  ${line}\n")
  endforeach()
  foreach(module ${modules})
    get_property(deps GLOBAL PROPERTY SYSTEM_MODULE_${module}_DEPENDS)
    foreach(dep ${deps})
      string(APPEND text "  \"${module}\" -> \"${dep}\";\n")
    endforeach()
  endforeach()
  string(APPEND text "}\n")
  file(WRITE ${file} "${text}")
endfunction()
