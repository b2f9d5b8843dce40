# Compiles two one-line sources with the include path of one module's sources: the include of a
# header the module may use must compile, the include of one it may not must fail as not found.
#   cmake -DCXX=<c++> -DINCLUDES=<dir>|<dir>... -DALLOWED=<header> -DREFUSED=<header>
#         -DWORK=<folder> -P IncludeProbe.cmake
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags)
foreach(dir ${dirs})
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(probe header result_var output_var)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  file(WRITE ${WORK}/${stem}.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/${stem}.cpp
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

probe("${ALLOWED}" rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the allowed include ${ALLOWED} does not compile:\n${text}")
endif()
probe("${REFUSED}" rc text)
if(rc EQUAL 0)
  message(FATAL_ERROR "the include ${REFUSED} compiled, but the module does not declare it")
endif()
if(NOT text MATCHES "${REFUSED}: No such file")
  message(FATAL_ERROR "the include ${REFUSED} failed for another reason:\n${text}")
endif()
message(STATUS "refused as it should be: ${REFUSED}")
