// Shows the high-half glyph table for review: '#'/'.' art, or a PGM image with sample text.
//
//   glyphsheet          the 128 glyphs as text, 16 to a row, each labelled with its code
//   glyphsheet --pgm    the same sheet as a greyscale image (grey gutters between cells),
//                       followed by box frames and Cyrillic lines drawn cell against cell,
//                       so that joins and letter spacing can be judged; codes below 128 are
//                       drawn as blank cells
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "graphinput/HighGlyphs.h"

namespace {

constexpr int kPerRow = 16;
constexpr int kSheetRows = 128 / kPerRow;

bool Pixel(int code, int row, int column) {
  if (code < 128 || code > 255) return false;
  return (GraphInput::HighGlyphTable[(code - 128) * 8 + row] >> (7 - column)) & 1;
}

void PrintText() {
  for (int sheetRow = 0; sheetRow < kSheetRows; ++sheetRow) {
    for (int i = 0; i < kPerRow; ++i) printf("%02X%s", 128 + sheetRow * kPerRow + i, "       ");
    printf("\n");
    for (int row = 0; row < 8; ++row) {
      for (int i = 0; i < kPerRow; ++i) {
        int code = 128 + sheetRow * kPerRow + i;
        for (int column = 0; column < 8; ++column) putchar(Pixel(code, row, column) ? '#' : '.');
        printf(" ");
      }
      printf("\n");
    }
    printf("\n");
  }
}

// Sample lines in CP866 (the tool is compiled with the system's execution character set).
const char* const kSamples[] = {
    "\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB \xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF "
    "\xD5\xCD\xCD\xD1\xCD\xCD\xB8 \xD6\xC4\xC4\xD2\xC4\xC4\xB7",
    "\xBA   \xBA   \xBA \xB3   \xB3   \xB3 \xB3  \xB3  \xB3 \xBA  \xBA  \xBA",
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9 \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 "
    "\xC6\xCD\xCD\xD8\xCD\xCD\xB5 \xC7\xC4\xC4\xD7\xC4\xC4\xB6",
    "\xBA   \xBA   \xBA \xB3   \xB3   \xB3 \xB3  \xB3  \xB3 \xBA  \xBA  \xBA",
    "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC \xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9 "
    "\xD4\xCD\xCD\xCF\xCD\xCD\xBE \xD3\xC4\xC4\xD0\xC4\xC4\xBD",
    "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB\xDC\xDC\xDD\xDE\xDF\xDF \xF2\xF3 \xF4\xF5 \xF5\xF4 \xF3\xF2 "
    "\xF6\xF7\xF8\xF9 \xFA\xFB\xFC\xFD\xFE\xFF",
    "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК ДА ВЫПЕЙ ЧАЮ",
    "съешь же ещё этих мягких французских булок да выпей чаю",
    "Вирус не обнаружен  Ошибка при установке графического режима",
    "Установлена защита файла  Контроль блокирован ключом",
};

void PrintPgm() {
  constexpr int kCell = 10;  // 8 pixels and a 2-pixel grey gutter
  constexpr int kSampleColumns = 64;
  const int samples = sizeof kSamples / sizeof kSamples[0];
  const int width = kSampleColumns * 8 > kPerRow * kCell ? kSampleColumns * 8 : kPerRow * kCell;
  const int sheetHeight = kSheetRows * kCell;
  const int height = sheetHeight + 8 + samples * 8;
  std::vector<unsigned char> image(width * height, 255);
  for (int y = 0; y < sheetHeight; ++y)
    for (int x = 0; x < kPerRow * kCell; ++x) {
      int row = y % kCell, column = x % kCell;
      int code = 128 + (y / kCell) * kPerRow + x / kCell;
      if (row >= 8 || column >= 8)
        image[y * width + x] = 160;
      else if (Pixel(code, row, column))
        image[y * width + x] = 0;
    }
  for (int line = 0; line < samples; ++line) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(kSamples[line]);
    int length = static_cast<int>(strlen(kSamples[line]));
    for (int i = 0; i < length && i < kSampleColumns; ++i)
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
          if (Pixel(text[i], row, column))
            image[(sheetHeight + 8 + line * 8 + row) * width + i * 8 + column] = 0;
  }
  printf("P5\n%d %d\n255\n", width, height);
  fwrite(image.data(), 1, image.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--pgm") {
    PrintPgm();
  } else {
    PrintText();
  }
  return 0;
}
