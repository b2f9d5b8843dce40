// Writes the program's own glyph table for codes 128-255 as 1024 raw bytes, so that the
// end-to-end bench reads the graphics screen with exactly the glyphs DEMO.EXE installs.
#include <stdio.h>

#include "graphinput/HighGlyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: e2e_glyphdump OUTPUT\n");
    return 2;
  }
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr || fwrite(GraphInput::HighGlyphTable, 1, 1024, out) != 1024 ||
      fclose(out) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
