// The screen as text, beside the picture: 80x25 cells read from each frame (screentext.js), in
// text mode and in the CGA graphics mode, on both backends; new lines told to screen readers,
// and the whole screen copied as text on request.
//
// The glyphs are learnt from the machine itself, once per machine and kept in the browser: a
// second emulator of the same machine, never shown, runs CALIB.EXE, which draws every code in
// both modes. Codes 128-255 in graphics mode are the program's own table (highglyphs.bin).
//
// Events: "fonts" (learnt), "text" (the 25 rows).
import { Emitter } from "./emitter.js";
import { Fonts, ScreenText, calibrationComplete, highGlyphs, learnGlyphs, litPixels } from "./screentext.js";

const kEveryMs = 200;        // how often the frame is read
const kSettleMs = 500;       // changed rows are told at most this often
const kLearnTimeoutMs = 30000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Mirror extends Emitter {
  constructor(machine, screen) {
    super();
    this.machine = machine;
    this.screen = screen;
    this.fonts = null;
    this.rows = Array(25).fill("");
    this.graphics = false;
    this.lastRead = 0;
    this.told = Array(25).fill("");
    this.settle = null;
    machine.on("frame", () => this.#onFrame());
  }

  get storageKey() {
    const m = this.machine;
    return "demo-glyphs:" + [m.emulator, m.machine, window.emulators.version || "-"].join(":");
  }

  // The fonts from the browser's store, else learnt now.
  async learn() {
    try {
      const kept = JSON.parse(localStorage.getItem(this.storageKey) || "null");
      if (kept && kept.graphics && kept.text) return this.#use(kept);
    } catch (error) {
      // A store the page may not use (private windows, file://): learn them each time.
    }
    const fetched = async (name) => {
      const response = await fetch(name, { cache: "no-store" });
      if (!response.ok) throw new Error(name + ": " + response.status);
      return new Uint8Array(await response.arrayBuffer());
    };
    const [calib, high] = await Promise.all([fetched("CALIB.EXE"), fetched("highglyphs.bin")]);
    const aside = await this.machine.startAside([["CALIB.EXE", calib]], ["CALIB.EXE"]);
    try {
      const none = new Fonts({}, {});
      const shot = async (graphics) => {
        const end = performance.now() + kLearnTimeoutMs;
        while (performance.now() < end) {
          try {
            const screen = new ScreenText(litPixels(await aside.ci.screenshot()), none);
            if (calibrationComplete(screen, graphics)) return screen;
          } catch (error) {
            // No frame yet.
          }
          await sleep(50);
        }
        throw new Error("the glyphs were not shown in time");
      };
      const space = () => { aside.ci.sendKeyEvent(32, true); setTimeout(() => aside.ci.sendKeyEvent(32, false), 20); };
      const graphics = learnGlyphs(await shot(true), true);
      space();
      const text = learnGlyphs(await shot(false), false);
      space();
      Object.assign(graphics, highGlyphs(high));
      try {
        localStorage.setItem(this.storageKey, JSON.stringify({ graphics, text }));
      } catch (error) {
        // Not kept: learnt again on the next visit.
      }
      return this.#use({ graphics, text });
    } finally {
      aside.end();
    }
  }

  #use({ graphics, text }) {
    this.fonts = new Fonts(graphics, text);
    this.emit("fonts", this.fonts);
    this.read();
    return this.fonts;
  }

  #onFrame() {
    if (!this.fonts) return;
    const now = performance.now();
    if (now - this.lastRead < kEveryMs) {
      if (!this.pending) this.pending = setTimeout(() => { this.pending = null; this.read(); }, kEveryMs);
      return;
    }
    this.read();
  }

  // Reads the current frame into the rows.
  read() {
    const image = this.screen.image;
    if (!this.fonts || !image) return;
    this.lastRead = performance.now();
    const text = new ScreenText(litPixels(image), this.fonts);
    this.graphics = text.looksGraphics();
    const rows = text.readableRows(this.graphics);
    if (rows.every((row, i) => row === this.rows[i])) return;
    this.rows = rows;
    this.emit("text", rows);
    // Told at most twice a second: a line being typed is not spelt out key by key.
    if (!this.settle) this.settle = setTimeout(() => { this.settle = null; this.#tell(); }, kSettleMs);
  }

  // The rows that changed since they were last told, once they have settled.
  #tell() {
    const changed = this.rows.filter((row, i) => row !== this.told[i] && row.trim() !== "");
    this.told = this.rows.slice();
    if (changed.length) this.emit("news", changed);
  }

  get text() {
    return this.rows.join("\n").replace(/\n+$/, "") + "\n";
  }
}
