// The DOS screen as text: 80x25 cells read from the emulator's pixels, each cell's bitmap looked
// up among glyphs learnt from the machine itself (CALIB.EXE draws every code once; a loaded code
// page changes them) and, for codes 128-255 in graphics mode, the program's own table. The page
// mirrors its screen with it; the web test bench reads the screen with it too.

const cp866 = new TextDecoder("ibm866");
const kCp866 = Array.from({ length: 256 }, (_, c) => cp866.decode(Uint8Array.of(c)));
// The character a code shows as; the control codes show as blanks.
export const charOf = (code) => (code < 0 ? "?" : code < 0x20 ? " " : kCp866[code]);
const kCodes = new Map(kCp866.map((ch, c) => [ch, c]));
// CP866 codes of a text, or an error naming the first character it lacks.
export function cp866Codes(text) {
  return [...text].map((ch) => {
    if (!kCodes.has(ch)) throw new Error("no CP866 code for " + JSON.stringify(ch));
    return kCodes.get(ch);
  });
}

// A pixel counts as lit when it is brighter than dark grey.
export function litPixels({ width, height, data }) {
  const lit = new Uint8Array(width * height);
  for (let i = 0; i < lit.length; ++i) lit[i] = data[4 * i] + data[4 * i + 1] + data[4 * i + 2] > 3 * 96 ? 1 : 0;
  return { width, height, lit };
}

// The glyphs of one machine: graphics mode (8 rows of 8 bits per code, as hex) and text mode
// (the raw cell bitmap per code), each also indexed by bitmap.
export class Fonts {
  constructor(graphics, text) {
    this.graphics = graphics;
    this.text = text;
    this.graphicsIndex = Fonts.index(graphics);
    this.textIndex = Fonts.index(text);
  }
  static index(glyphs) {
    // Codes that look alike (blank, full block) are read as the one a text would hold.
    const rank = (c) => (c === 0x20 ? 0 : c > 0x20 && c < 0x7f ? 1 : c >= 0x80 ? 2 : 3);
    const index = new Map();
    for (const [code, bitmap] of Object.entries(glyphs).map(([c, b]) => [Number(c), b])) {
      const known = index.get(bitmap);
      if (known === undefined || rank(code) < rank(known)) index.set(bitmap, code);
    }
    return index;
  }
}

export class ScreenText {
  // `lit`: one byte per pixel, 1 where it is lit (litPixels).
  constructor({ width, height, lit }, fonts) {
    this.width = width;
    this.height = height;
    this.lit = lit;
    this.fonts = fonts;
    this.cellW = width / 80;
    this.cellH = height / 25;
  }
  // Graphics mode 6 is 640 wide with 8x8 cells (rows possibly shown twice); text mode cells are
  // taken as they are. Callers say which they expect.
  cellBits(row, col, graphics) {
    const x0 = (col - 1) * this.cellW;
    const y0 = (row - 1) * this.cellH;
    let out = "";
    if (graphics) {
      const step = this.cellH / 8;
      for (let r = 0; r < 8; ++r) {
        let byte = 0;
        for (let b = 0; b < 8; ++b) byte = (byte << 1) | this.lit[(y0 + r * step) * this.width + x0 + b];
        out += byte.toString(16).padStart(2, "0");
      }
    } else {
      for (let y = 0; y < this.cellH; ++y)
        for (let x = 0; x < this.cellW; ++x) out += this.lit[(y0 + y) * this.width + x0 + x];
    }
    return out;
  }
  code(row, col, graphics = true) {
    const index = graphics ? this.fonts.graphicsIndex : this.fonts.textIndex;
    const code = index.get(this.cellBits(row, col, graphics));
    return code === undefined ? -1 : code;
  }
  rowCodes(row, graphics = true) {
    const codes = [];
    for (let col = 1; col <= 80; ++col) codes.push(this.code(row, col, graphics));
    return codes;
  }
  // A row as text, unknown cells as "?", trailing blanks cut.
  rowText(row, graphics = true) {
    return this.rowCodes(row, graphics).map(charOf).join("").replace(/ +$/, "");
  }
  rows(graphics = true) {
    const rows = [];
    for (let r = 1; r <= 25; ++r) rows.push(this.rowText(r, graphics));
    return rows;
  }
  text(graphics = true) {
    return this.rows(graphics).map((row, i) => String(i + 1).padStart(2) + "|" + row).join("\n");
  }
  // Which mode the screen is in, judged by which font reads more of its lit cells.
  looksGraphics() {
    if (this.cellW !== 8 || this.cellH % 8 !== 0) return false;
    let graphics = 0, text = 0;
    for (let r = 1; r <= 25; ++r) {
      for (let c = 1; c <= 80; ++c) {
        if (!this.anyLit(r, c)) continue;
        if (this.code(r, c, true) >= 0) ++graphics;
        if (this.code(r, c, false) >= 0) ++text;
      }
    }
    return graphics > text;
  }
  // Whether the row shows exactly `text` (CP866 codes or a string) and blanks behind it. Glyphs
  // are compared, not codes, since some letters look alike (Latin and Cyrillic "a").
  rowIs(row, text, graphics = true) {
    return this.rowHas(row, text, graphics, 80);
  }
  // Whether the row starts with `text`; the cells behind it may hold anything (the blinking bar).
  rowHas(row, text, graphics = true, width = 0) {
    const codes = typeof text === "string" ? cp866Codes(text) : text;
    const glyphs = graphics ? this.fonts.graphics : this.fonts.text;
    for (let col = 1; col <= Math.max(width, codes.length); ++col) {
      const code = col <= codes.length ? codes[col - 1] : 0x20;
      if (this.cellBits(row, col, graphics) !== glyphs[code]) return false;
    }
    return true;
  }
  anyLit(row, col) {
    const x0 = (col - 1) * this.cellW, y0 = (row - 1) * this.cellH;
    for (let y = y0; y < y0 + this.cellH; ++y)
      for (let x = x0; x < x0 + this.cellW; ++x) if (this.lit[y * this.width + x]) return true;
    return false;
  }
}

// ---- Learning the glyphs from CALIB.EXE's two screens ------------------------------------------

// Where CALIB.EXE puts each code (1-based row and column); the top left cell is drawn last, as a
// mark that the screen is complete. The graphics screen shows codes up to 127, the text screen
// up to 255 (both can be 640x200, on a CGA).
const cellOf = (code) => [3 + Math.floor(code / 32), 1 + 2 * (code % 32)];
const kFullBlock = 0xdb;
const kMark = 0x23;

export function calibrationComplete(screen, graphics) {
  return screen.anyLit(1, 1) && screen.anyLit(...cellOf(kFullBlock)) !== graphics &&
    screen.cellBits(1, 1, graphics) === screen.cellBits(...cellOf(kMark), graphics);
}

export function learnGlyphs(screen, graphics) {
  const glyphs = {};
  for (let c = 0; c < (graphics ? 128 : 256); ++c) glyphs[c] = screen.cellBits(...cellOf(c), graphics);
  return glyphs;
}

// The program's own glyphs of codes 128-255 (1024 bytes, 8 per code) in the graphics form.
export function highGlyphs(bytes) {
  if (bytes.length !== 1024) throw new Error("glyph table is " + bytes.length + " bytes, not 1024");
  const glyphs = {};
  const hex = (b) => b.toString(16).padStart(2, "0");
  for (let i = 0; i < 128; ++i) glyphs[128 + i] = Array.from(bytes.subarray(8 * i, 8 * i + 8), hex).join("");
  return glyphs;
}
