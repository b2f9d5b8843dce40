# cmake -DIN=<template> -DOUT=<file> -DVERSION=<version> -DCHARSET=<iconv name> -P DistText.cmake
#
# A text of the release package from its UTF-8 template: @VERSION@ (and @ENTERED@, @COPYING@
# where given as -DENTERED= and -DCOPYING=) filled in, every line end
# made CR LF, the bytes converted to the DOS code page (CP866, or ASCII where only ASCII will
# do). iconv fails on a character the code page lacks, and so does the build.
cmake_minimum_required(VERSION 3.20)  # @VERSION@ below stays text (policy CMP0053)
file(READ ${IN} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
foreach(field ENTERED COPYING)
  if(DEFINED ${field})
    string(REPLACE "@${field}@" "${${field}}" text "${text}")
  endif()
endforeach()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT}.utf8 "${text}")
execute_process(COMMAND iconv -f UTF-8 -t ${CHARSET} ${OUT}.utf8
  OUTPUT_FILE ${OUT} RESULT_VARIABLE result ERROR_VARIABLE error)
file(REMOVE ${OUT}.utf8)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${IN}: not convertible to ${CHARSET}: ${error}")
endif()
