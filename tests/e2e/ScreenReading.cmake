# What the bench needs to read a DOSBox screen: CALIB.EXE shows the emulator's own font, and the
# glyphs of codes 128-255 come exactly as the program's table holds them. scripts/run.sh's
# headless session reads its screens with them too, so they are built with or without the tests.
set(screen_reading_dos_dir ${CMAKE_BINARY_DIR}/dos)

dos_program(calib_exe ${screen_reading_dos_dir}/CALIB.EXE ${CMAKE_CURRENT_LIST_DIR}/FontCalibration.cpp
  DEPENDS platform)
target_link_libraries(calib_exe_objects PRIVATE platform_dos_registers)

host_tool(e2e_glyphdump ${CMAKE_CURRENT_LIST_DIR}/GlyphDump.cpp DEPENDS graphinput)
add_custom_command(
  OUTPUT ${screen_reading_dos_dir}/highglyphs.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${screen_reading_dos_dir}
  COMMAND e2e_glyphdump ${screen_reading_dos_dir}/highglyphs.bin
  DEPENDS e2e_glyphdump
  VERBATIM)
add_custom_target(e2e_glyphs ALL DEPENDS ${screen_reading_dos_dir}/highglyphs.bin)
