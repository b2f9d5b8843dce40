# Links one DOS program, then checks the symbols that link needed, then writes the MZ file.
#   cmake -DCXX=<g++> -DNM=<nm> -DOBJCOPY=<objcopy> -DSCRIPT=<linker script> -DEXE=<NAME.EXE>
#         -DMAP=<link map> -DWORK=<folder for the ELF and the link's own objects>
#         [-DEXTRA_SCRIPTS=<script>|<script>...] -P DosLink.cmake <objects...>
#
# The check reads the objects the link optimisation actually compiled (kept with -save-temps),
# not only the intermediate code of the inputs: calls the compiler makes while optimising across
# modules, e.g. __popcountsi2, exist only there. Unresolved symbols are warnings in the link, so
# that the check, and not the linker, says what is missing and why.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/DosFlags.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CheckDosSymbols.cmake)

# The objects: every argument after the script's own name.
set(objects)
set(after_script OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_script)
    list(APPEND objects "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR script_index "${i} + 1")
  elseif(DEFINED script_index AND i EQUAL script_index)
    set(after_script ON)
  endif()
endforeach()
string(REPLACE "|" ";" extra_scripts "${EXTRA_SCRIPTS}")

get_filename_component(stem ${EXE} NAME_WE)
get_filename_component(exe_dir ${EXE} DIRECTORY)
set(elf ${WORK}/${stem}.elf)
file(MAKE_DIRECTORY ${WORK} ${exe_dir})
file(GLOB stale ${elf}*)
if(stale)
  file(REMOVE ${stale})
endif()
file(REMOVE ${EXE})

execute_process(
  COMMAND ${CXX} ${DOS_CXX_FLAGS} ${DOS_LINK_FLAGS} -save-temps -Wl,--warn-unresolved-symbols
          -Wl,-T,${SCRIPT} -Wl,-Map,${MAP} -o ${elf} ${objects} ${extra_scripts}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "DOS link of ${stem} failed")
endif()

file(GLOB link_objects ${elf}.ltrans*.ltrans.o)
check_dos_symbols(${elf} ${objects} ${link_objects})

execute_process(COMMAND ${OBJCOPY} -O binary ${elf} ${EXE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objcopy failed on ${elf}")
endif()
