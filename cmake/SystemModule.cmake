# Flags and helpers shared by every module.
#
# A module is portable C++ compiled twice: into a host static library (<name>_host) that the
# unit tests link with the platform fakes, and into DOS objects (<name>_dos) that go into
# DEMO.EXE. Host builds warn as errors and run under AddressSanitizer and UBSan.

set(SYSTEM_CHARSET -finput-charset=UTF-8 -fexec-charset=CP866)

add_library(host_flags INTERFACE)
target_compile_options(host_flags INTERFACE
  -Wall -Wextra -Werror -g -O1 ${SYSTEM_CHARSET}
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(host_flags INTERFACE -fsanitize=address,undefined)
target_include_directories(host_flags INTERFACE ${CMAKE_SOURCE_DIR})

# Real-mode code: 16-bit segments, 32-bit registers through operand-size prefixes (a 386).
set(DOS_CXX_FLAGS
  -m16 -march=i386 -Os -ffreestanding -fno-pie -fno-pic -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit
  -fno-stack-protector -fcf-protection=none -mgeneral-regs-only -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -fno-common -Wall -Wextra -Werror ${SYSTEM_CHARSET})

# Link-time optimisation across every module keeps DEMO.EXE small (about a fifth smaller).
function(dos_flags target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS} -flto>
    $<$<COMPILE_LANGUAGE:ASM>:-m16 -march=i386>)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# system_module(<name>): every .cpp of the current folder is a module source, built for the
# host (collected into the static library system_host) and for DOS (<name>_dos objects).
function(system_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name}_host OBJECT ${sources})
  target_link_libraries(${name}_host PUBLIC host_flags)
  set_property(GLOBAL APPEND PROPERTY HOST_MODULE_OBJECT_LIBS ${name}_host)

  add_library(${name}_dos OBJECT ${sources})
  dos_flags(${name}_dos)
  set_property(GLOBAL APPEND PROPERTY DOS_MODULE_OBJECT_LIBS ${name}_dos)
endfunction()

# After every module folder: one host library of all modules, linked by tests and tools.
function(collect_host_modules)
  get_property(libs GLOBAL PROPERTY HOST_MODULE_OBJECT_LIBS)
  set(objects)
  foreach(lib ${libs})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  if(objects)
    add_library(system_host STATIC ${objects})
    target_link_libraries(system_host PUBLIC platform_host host_flags)
  else()
    add_library(system_host INTERFACE)
    target_link_libraries(system_host INTERFACE platform_host host_flags)
  endif()
endfunction()

# unit_test(<name> <sources...>): a GoogleTest binary registered with CTest.
function(unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE system_host GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
include(GoogleTest)

# add_dos_executable(<target> <path/NAME.EXE> <object libraries...> [LINK_SCRIPTS <files...>]):
# links real-mode objects with our linker script into an MZ executable; each extra script is read
# as an implicit one (checks of this program's own). The objects' symbols are first checked
# against the allow-list; the link optimises across all of them.
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
function(add_dos_executable target output)
  get_filename_component(dir ${output} DIRECTORY)
  get_filename_component(stem ${output} NAME_WE)
  cmake_parse_arguments(PARSE_ARGV 2 dos "" "" "LINK_SCRIPTS")
  set(objects)
  foreach(lib ${dos_UNPARSED_ARGUMENTS})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -P ${CMAKE_SOURCE_DIR}/cmake/CheckDosSymbols.cmake
            ${objects}
    COMMAND ${CMAKE_CXX_COMPILER} ${DOS_CXX_FLAGS} -flto -static -no-pie -nostdlib
            -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--build-id=none -Wl,-T,${DOS_LINKER_SCRIPT}
            -Wl,-Map,${dir}/${stem}.map -o ${dir}/${stem}.elf ${objects} ${dos_LINK_SCRIPTS}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${dir}/${stem}.elf ${output}
    DEPENDS ${objects} ${DOS_LINKER_SCRIPT} ${dos_LINK_SCRIPTS}
            ${CMAKE_SOURCE_DIR}/cmake/CheckDosSymbols.cmake
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  # Makefile generators order object libraries of other folders only through target links.
  add_dependencies(${target} ${dos_UNPARSED_ARGUMENTS})
endfunction()
