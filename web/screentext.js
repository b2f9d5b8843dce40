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
    this.graphicsTwins = Fonts.twins(graphics, this.graphicsIndex);
    this.textTwins = Fonts.twins(text, this.textIndex);
  }
  // Letters of the upper half drawn exactly as a Latin letter (Cyrillic а and Latin a in many
  // fonts): the index reads them as Latin; by bitmap, the letter of the upper half.
  static twins(glyphs, index) {
    const twins = new Map();
    for (const [code, bitmap] of Object.entries(glyphs).map(([c, b]) => [Number(c), b]))
      if (code >= 0x80 && index.get(bitmap) < 0x80) twins.set(bitmap, code);
    return twins;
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
  // The rows as a person reads them: a cell under the line editor's blinking bar (an XOR over
  // its last pixel row, or over the first of the cell below) reads as the character beneath,
  // any other unknown cell as a blank.
  // A letter that looks like a Latin one is read as the Cyrillic letter in a word that holds
  // another Cyrillic letter; a word of such letters only (the Russian "с") goes with the nearest
  // word of the row that tells.
  readableRows(graphics) {
    const twins = graphics ? this.fonts.graphicsTwins : this.fonts.textTwins;
    const rows = [];
    for (let r = 1; r <= 25; ++r) {
      const codes = [];
      const bitmaps = [];
      for (let c = 1; c <= 80; ++c) {
        let code = this.code(r, c, graphics);
        if (code < 0 && graphics) code = this.#codeUnderBar(r, c);
        codes.push(code < 0 ? 0x20 : code);
        bitmaps.push(this.cellBits(r, c, graphics));
      }
      const words = [];
      for (let start = 0; start < 80;) {
        let end = start;
        while (end < 80 && codes[end] !== 0x20) ++end;
        if (end > start) {
          const cells = [...Array(end - start).keys()].map((i) => start + i);
          const cyrillic = cells.some((i) => codes[i] >= 0x80 && !twins.has(bitmaps[i]));
          const latin = cells.some((i) => /[A-Za-z]/.test(charOf(codes[i])) && !twins.has(bitmaps[i]));
          words.push({ cells, script: cyrillic ? "cyrillic" : latin ? "latin" : null });
        }
        start = end + 1;
      }
      words.forEach((word, w) => {
        let script = word.script;
        for (let d = 1; !script && (w - d >= 0 || w + d < words.length); ++d)
          script = (words[w - d] && words[w - d].script) || (words[w + d] && words[w + d].script) || null;
        if (script === "cyrillic") for (const i of word.cells) if (twins.has(bitmaps[i])) codes[i] = twins.get(bitmaps[i]);
      });
      rows.push(codes.map(charOf).join("").replace(/ +$/, ""));
    }
    return rows;
  }
  #codeUnderBar(row, col) {
    const bits = this.cellBits(row, col, true);
    for (const at of [14, 0]) {
      const flipped = (parseInt(bits.slice(at, at + 2), 16) ^ 0xff).toString(16).padStart(2, "0");
      const code = this.fonts.graphicsIndex.get(bits.slice(0, at) + flipped + bits.slice(at + 2));
      if (code !== undefined) return code;
    }
    return -1;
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
