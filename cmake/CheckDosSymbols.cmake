# check_dos_symbols(<linked ELF> <objects...>): fails the DOS link clearly when its code needs a
# symbol that neither our objects define nor the run-time may provide: a stray libgcc helper,
# __cxa_* or libc call. The objects are the link's inputs and the objects the link optimisation
# compiled from them; the ELF adds the symbols the linker script defines. Needs NM.

set(DOS_ALLOWED_COMPILER_SUPPORT
  memcpy memmove memset memcmp
  __udivdi3 __umoddi3 __divdi3 __moddi3 __udivmoddi4 __divmoddi4)

function(_dos_symbols object defined_var undefined_var)
  execute_process(COMMAND ${NM} -P ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  set(defined ${${defined_var}})
  set(undefined ${${undefined_var}})
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    if(line MATCHES "^([^ ]+) ([A-Za-z]) ")
      set(name ${CMAKE_MATCH_1})
      if(CMAKE_MATCH_2 STREQUAL "U" OR CMAKE_MATCH_2 STREQUAL "w")
        list(APPEND undefined ${name})
      else()
        list(APPEND defined ${name})
      endif()
    endif()
  endforeach()
  set(${defined_var} ${defined} PARENT_SCOPE)
  set(${undefined_var} ${undefined} PARENT_SCOPE)
endfunction()

function(check_dos_symbols elf)
  set(defined)
  set(undefined)
  foreach(object ${ARGN})
    _dos_symbols(${object} defined undefined)
  endforeach()
  set(ignored)
  _dos_symbols(${elf} defined ignored)
  list(REMOVE_DUPLICATES undefined)

  set(bad)
  foreach(name ${undefined})
    if(name MATCHES "^(__|mem)" AND NOT name IN_LIST DOS_ALLOWED_COMPILER_SUPPORT)
      list(APPEND bad "${name} (compiler support that the run-time does not provide)")
    elseif(NOT name IN_LIST defined)
      list(APPEND bad "${name} (defined nowhere)")
    endif()
  endforeach()
  if(bad)
    string(REPLACE ";" "\n  " text "${bad}")
    message(FATAL_ERROR "DOS objects need symbols outside the allow-list:\n  ${text}")
  endif()
endfunction()
