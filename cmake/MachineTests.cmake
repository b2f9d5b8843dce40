# machine_tests(<machine> <tests...>): declares what end-to-end tests occupy while they run, so
# that `ctest -j N` never starts more emulators than N cores carry without starving their
# timing. <machine> is one of
#   dosbox    DOSBox at cycles=max (a whole core) with Xvfb, xdotool, screenshots and the bench;
#   qemu      FreeDOS in QEMU (one emulated CPU thread) with QMP, screendumps and the bench;
#   chromium  headless Chromium running the web edition's WebAssembly emulator in a worker.
# Each test then counts as E2E_<MACHINE>_PROCESSORS of the N (CTest's PROCESSORS), so on two
# cores one emulator runs at a time; a test that must be alone with a shared thing it names
# (a port, a display, a file) adds LOCK <name> (CTest's RESOURCE_LOCK). Cache variables, so a
# machine with cores to spare can run more side by side: cmake -DE2E_DOSBOX_PROCESSORS=1.
#   machine_tests(dosbox e2e_input_editing_keys e2e_input_scrolling)
#   machine_tests(chromium web_demo_session LOCK web_server_port)
set(E2E_DOSBOX_PROCESSORS 2 CACHE STRING "CTest processors one DOSBox end-to-end test counts as")
set(E2E_QEMU_PROCESSORS 2 CACHE STRING "CTest processors one QEMU end-to-end test counts as")
set(E2E_CHROMIUM_PROCESSORS 3 CACHE STRING
    "CTest processors one headless-Chromium end-to-end test counts as")

function(machine_tests machine)
  cmake_parse_arguments(PARSE_ARGV 1 mt "" "" "LOCK")
  string(TOUPPER "${machine}" upper)
  if(NOT DEFINED E2E_${upper}_PROCESSORS)
    message(FATAL_ERROR "machine_tests: unknown machine '${machine}' (dosbox, qemu, chromium)")
  endif()
  if(NOT mt_UNPARSED_ARGUMENTS)
    return()
  endif()
  set_tests_properties(${mt_UNPARSED_ARGUMENTS} PROPERTIES
    PROCESSORS ${E2E_${upper}_PROCESSORS})
  if(mt_LOCK)
    set_property(TEST ${mt_UNPARSED_ARGUMENTS} APPEND PROPERTY RESOURCE_LOCK ${mt_LOCK})
  endif()
endfunction()
