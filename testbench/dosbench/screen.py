"""Screenshots read back as 80x25 cells of CP866 codes.

A screenshot is one grey level per pixel. The graphics screen (640x200, every pixel row on two
window lines) is read in 8x8 glyphs, the text screen in 8x16 or 9x16 glyphs; the glyphs are
learnt from the emulator itself (fontcal.py) and matched cell by cell, with the blinking bar of
the line editor and the text cursor told apart from the glyphs they cover."""

import json
import os
import subprocess

from .base import FONT_CACHE, BenchError, cp866

# DOSBox shows mode 6 (640x200) with every pixel row on two window lines, and the 80x25 text
# mode in 8x16 cells (9x16 only on machine=vgaonly): both windows are 640x400, so the mode is
# told from the picture itself.
WINDOW_HEIGHT = 400


class Fonts:
    """Glyph bitmap -> codes, for the graphics screen (8 rows of 8 pixels) and the text screen
    (16 rows of 9 pixels)."""

    def __init__(self, graphics, text):
        self.graphics = graphics  # code -> tuple of 8 row bytes
        self.text = text          # code -> tuple of 16 row ints (9 bits)
        self.graphics_index = _index(graphics)
        self.text_index = _index(text)


def _index(glyphs):
    index = {}
    for code, bitmap in glyphs.items():
        index.setdefault(bitmap, []).append(code)
    return index


def _pick(codes):
    # Several codes share a glyph (blank: 00h, 20h, FFh; Latin A and Cyrillic А ...): the blank
    # reads as a space, otherwise the lowest code.
    return 0x20 if 0x20 in codes else min(codes)


_fonts = None
_calibrating = False
_learn = None


class FontsMissing(RuntimeError):
    """No screen can be read: not a reading that a wait may retry, so not a BenchError."""


def load_fonts(cache=FONT_CACHE):
    """The fonts that the calibration (fontcal.py) learnt and kept in the build folder."""
    if not os.path.exists(cache):
        raise FontsMissing("no fonts learnt in %s: run testbench/fontcal.py first (CTest runs it as "
                           "e2e_font_calibration)" % cache)
    with open(cache) as f:
        data = json.load(f)
    return Fonts({int(k): tuple(v) for k, v in data["graphics"].items()},
                 {int(k): tuple(v) for k, v in data["text"].items()})


def learn_fonts_with(learn):
    """How fonts() gets the fonts the first time, instead of from the calibration's file: a
    program that may run before any calibration hands over fontcal's (which runs this bench)."""
    global _learn
    _learn = learn


def fonts():
    """The calibrated fonts, made once per build (CTest runs the calibration as a fixture)."""
    global _fonts, _calibrating
    if _fonts is None:
        if _calibrating:
            raise BenchError("the screen was read while the fonts were being learnt")
        _calibrating = True
        try:
            _fonts = (_learn or load_fonts)()
        finally:
            _calibrating = False
    return _fonts


def fonts_loaded():
    """Whether the fonts are there to read a screen with (not while they are being learnt)."""
    return _fonts is not None


class Screen:
    """One screenshot: raw grey pixels, decoded into 80x25 cells."""

    def __init__(self, width, height, pixels, fonts_=None):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, one grey level per pixel
        self.fonts = fonts_
        self._cells = None
        self._kind = None

    @property
    def kind(self):
        """"graphics" (mode 6), "text" (80x25), "blank" or "other" (DOSBox's logo, a resize)."""
        if self._kind is None:
            lit = sum(1 for p in self.pixels if p > 0x40)
            if self.height != WINDOW_HEIGHT or self.width not in (640, 720):
                self._kind = "other"
            elif lit == 0:
                self._kind = "blank"
            elif lit > len(self.pixels) // 2:
                self._kind = "other"
            elif self.width == 640 and self.doubled():
                self._kind = "graphics"
            else:
                self._kind = "text"
        return self._kind

    @property
    def graphics(self):
        return self.kind == "graphics"

    @property
    def text_mode(self):
        return self.kind == "text"

    @property
    def cell_width(self):
        return 9 if self.width == 720 else 8

    def lit(self, x, y):
        return self.pixels[y * self.width + x] > 0x40

    def line_bits(self, y, x0, count):
        v = 0
        row = self.pixels[y * self.width + x0: y * self.width + x0 + count]
        for p in row:
            v = (v << 1) | (p > 0x40)
        return v

    # -- cells ----------------------------------------------------------------------------

    def cell_bitmap(self, row, col, kind=None):
        """Bitmap of the 1-based cell: graphics 8 bytes (pixel rows), text 16 row values."""
        kind = kind or self.kind
        if kind == "graphics":
            y0, x0 = (row - 1) * 16, (col - 1) * 8
            return tuple(self.line_bits(y0 + 2 * r, x0, 8) for r in range(8))
        if kind in ("text", "blank"):
            w = self.cell_width
            y0, x0 = (row - 1) * 16, (col - 1) * w
            return tuple(self.line_bits(y0 + r, x0, w) for r in range(16))
        raise BenchError("no 80x25 screen in a %dx%d window" % (self.width, self.height))

    def doubled(self):
        """Whether every pixel row of the graphics screen is shown on two equal window lines."""
        w = self.width
        return all(self.pixels[(2 * y) * w:(2 * y + 1) * w] == self.pixels[(2 * y + 1) * w:(2 * y + 2) * w]
                   for y in range(self.height // 2))

    def _decode(self):
        if self._cells is not None:
            return self._cells
        f = self.fonts or fonts()
        cells, marks, choices = [], {}, {}
        for row in range(1, 26):
            line = []
            for col in range(1, 81):
                codes, mark = self._match(f, self.cell_bitmap(row, col))
                if mark:
                    marks[(row, col)] = mark
                choices[(row, col)] = codes
                line.append(None if codes is None else _pick(codes))
            cells.append(line)
        if self.graphics:
            # On the bottom row only the bar's upper line shows (pixel row 199), exactly like
            # "_" over a blank: there the bar reading wins, so an "_" typed on row 25 reads as
            # the bar over the glyph without its bottom line.
            for col in range(1, 81):
                bm = self.cell_bitmap(25, col)
                if bm[7] == 0xFF and (25, col) not in marks:
                    codes = f.graphics_index.get(bm[:7] + (0,))
                    if codes:
                        marks[(25, col)] = "bar-bottom"
                        choices[(25, col)] = codes
                        cells[24][col - 1] = _pick(codes)
            # A bar over a blank cell looks like "_": the lit top row of the cell below decides.
            for (row, col), mark in list(marks.items()):
                if mark != "bar-top" or row == 1:
                    continue
                bm = self.cell_bitmap(row - 1, col)
                codes = f.graphics_index.get(bm[:7] + (bm[7] ^ 0xFF,))
                if codes:
                    marks[(row - 1, col)] = "bar-bottom"
                    choices[(row - 1, col)] = codes
                    cells[row - 2][col - 1] = _pick(codes)
        self._cells = (cells, marks, choices)
        return self._cells

    def _match(self, f, bm):
        """(codes whose glyph the cell shows, mark) where mark notes the bar or the cursor."""
        if self.graphics:
            index = f.graphics_index
            if bm in index:
                return index[bm], None
            b = bm[:7] + (bm[7] ^ 0xFF,)
            if b in index:
                return index[b], "bar-bottom"
            t = (bm[0] ^ 0xFF,) + bm[1:]
            if t in index:
                return index[t], "bar-top"
            return None, "unknown"
        index = f.text_index
        if bm in index:
            return index[bm], None
        # The text cursor covers the lowest lines of its cell.
        for cut in (13, 14, 12, 15, 11):
            hits = [codes for glyph, codes in index.items() if glyph[:cut] == bm[:cut]]
            if hits:
                return hits[0], "cursor"
        return None, "unknown"

    def code(self, row, col):
        return self._decode()[0][row - 1][col - 1]

    def row_codes(self, row):
        return self._decode()[0][row - 1]

    def row_text(self, row):
        """A row as text (unknown cells as '?'), trailing blanks removed. Look-alike letters
        (Latin A and Cyrillic А ...) are read in the script of the other letters of their word."""
        choices = self._decode()[2]
        cells = [choices[(row, col)] for col in range(1, 81)]
        out, col = [], 0
        while col < 80:
            end = col
            while end < 80 and cells[end] is not None and 0x20 not in cells[end]:
                end += 1
            word = cells[col:end] or [cells[col]]
            sure = [c[0] for c in word if c is not None and len(c) == 1]
            latin = any(c < 0x80 and chr(c).isalpha() for c in sure)
            cyrillic = not latin and any(c >= 0x80 for c in sure)
            for codes in word:
                if codes is None:
                    out.append("?")
                    continue
                high = [c for c in codes if c >= 0x80]
                c = high[0] if cyrillic and high and 0x20 not in codes else _pick(codes)
                out.append(bytes([c]).decode("cp866") if c >= 0x20 else "^" + chr(c + 64))
            col = max(end, col + 1)
        return "".join(out).rstrip()

    def text(self):
        return "\n".join(self.row_text(r) for r in range(1, 26))

    def marks(self):
        return self._decode()[1]

    def bar(self):
        """The cell under the blinking bar as (column, row), or None when it is not shown."""
        for (row, col), mark in self.marks().items():
            if mark == "bar-bottom":
                below = self.marks().get((row + 1, col))
                if row == 25 or below == "bar-top":
                    return (col, row)
        return None

    def unknown_cells(self):
        return [(r, c) for (r, c), m in self.marks().items() if m == "unknown"]

    # -- matching by glyph, free of the ambiguity of look-alike codes -----------------------

    def glyph_of(self, code):
        f = self.fonts or fonts()
        return (f.graphics if self.graphics else f.text).get(code)

    def matches_at(self, row, col, text):
        """Whether the cells from (row, col) on show the glyphs of text (str or CP866 bytes)."""
        data = cp866(text)
        if col - 1 + len(data) > 80:
            return False
        f = self.fonts or fonts()
        for i, code in enumerate(data):
            bm = self.cell_bitmap(row, col + i)
            want = self.glyph_of(code)
            if want is None or bm != want:
                mark = self.marks().get((row, col + i))
                codes = self._decode()[2][(row, col + i)]
                if mark in ("bar-bottom", "bar-top", "cursor") and codes and code in codes:
                    continue
                return False
        return True

    def find(self, text):
        """(row, col) of the first place showing text, or None."""
        data = cp866(text)
        first = self.glyph_of(data[0]) if data else None
        for row in range(1, 26):
            for col in range(1, 82 - len(data)):
                if first is not None and self.cell_bitmap(row, col) != first and \
                        (row, col) not in self.marks():
                    continue
                if self.matches_at(row, col, data):
                    return (row, col)
        return None

    def row_is(self, row, text):
        """The row holds exactly text from column 1 on, blanks behind it."""
        data = cp866(text)
        return self.matches_at(row, 1, data + b" " * (80 - len(data)))

    def blank_from(self, row, col):
        return all(self.matches_at(row, c, b" ") for c in range(col, 81))

    def save_png(self, path):
        subprocess.run(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8",
                        "gray:-", path], input=self.pixels, check=True)


def same_reading(a, b):
    """Two screenshots of the same mode whose cells read the same (the bar may differ). While
    the fonts are being learnt there is nothing to read with: the pixels must match."""
    if a.kind != b.kind:
        return False
    if a.kind not in ("graphics", "text") or not (a.fonts or fonts_loaded()):
        return a.pixels == b.pixels
    return a._decode()[0] == b._decode()[0]


def netpbm_header(data, magic, what):
    """(width, height, maxval, offset of the pixels) of a binary PGM (P5) or PPM (P6) image."""
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    if parts[0] != magic:
        raise BenchError("not %s" % what)
    return int(parts[1]), int(parts[2]), int(parts[3]), pos + 1


def parse_pgm(data):
    # P5 <w> <h> <max>\n<pixels>
    w, h, maxval, pos = netpbm_header(data, b"P5", "a PGM screenshot")
    pixels = data[pos:pos + w * h]
    if maxval > 255:
        pixels = data[pos:pos + 2 * w * h][::2]
    return w, h, pixels
