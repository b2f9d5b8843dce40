# Fails on an include that climbs out of its folder ("../x.h") or names an absolute path: such a
# path would reach a header past the include path that the module's dependencies make.
#   cmake -DROOT=<source tree> -P RelativeIncludes.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.S)
set(bad)
foreach(source ${sources})
  if(source MATCHES "^build[^/]*/|(^|/)node_modules/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./|/)")
  foreach(line ${lines})
    list(APPEND bad "${source}: ${line}")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " text "${bad}")
  message(FATAL_ERROR "includes that bypass the module include path:\n  ${text}")
endif()
