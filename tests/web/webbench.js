// Bench for the web edition: serves build/web on 127.0.0.1, opens it in headless Chromium through
// puppeteer-core, types through the page's own keyboard path, and reads the emulator's screen back
// as 80x25 cells, matched against glyphs learnt at test time (CALIB.EXE) and our own table.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const url = require("url");

const WEB_DIR = process.env.WEB_DIR || "";
const DOS_DIR = process.env.WEB_DOS_DIR || "";
const OUT_DIR = process.env.WEB_OUT_DIR || "";
const NODE_MODULES = process.env.WEB_NODE_MODULES || path.join(__dirname, "../../web/node_modules");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const SKIP = 77;

class BenchError extends Error {}
// The emulator never showed what a case waits for. A case is not run again after it: a trap of
// the emulator is the page's to meet (it starts the emulator again and says so), and whatever
// else stops the screen stops a visitor's page too.
class Timeout extends BenchError {}

// A missing tool skips the case, unless the web edition is required (CI).
function skip(message) {
  if (process.env.WEB_REQUIRED === "1") {
    console.log("FAIL (WEB_REQUIRED=1): " + message);
    process.exit(1);
  }
  console.log("SKIP: " + message);
  process.exit(SKIP);
}

function requireTools() {
  if (!WEB_DIR || !DOS_DIR || !OUT_DIR) throw new BenchError("WEB_DIR, WEB_DOS_DIR and WEB_OUT_DIR must be set");
  if (!fs.existsSync(path.join(NODE_MODULES, "puppeteer-core")))
    skip("puppeteer-core is not installed (scripts/install-deps.sh runs npm ci in web/)");
  if (!fs.existsSync(CHROMIUM)) skip(CHROMIUM + " is missing (Debian package chromium)");
  if (!fs.existsSync(path.join(WEB_DIR, "index.html")))
    skip(WEB_DIR + " is not built (cmake --build build --target web)");
  fs.mkdirSync(OUT_DIR, { recursive: true });
}

function built(name) {
  return fs.readFileSync(path.join(DOS_DIR, name));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const cp866 = new TextDecoder("ibm866");
function cp866Bytes(text) {
  try {
    return reader.cp866Codes(text);
  } catch (error) {
    throw new BenchError(error.message);
  }
}

// ---- The static server ------------------------------------------------------------------------

const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves the site as built; tools that a test runs in the page (CALIB.EXE) come from the DOS build.
// Each response carries its length, as a web server's does, unless `contentLength` is false.
function serve(extra = [], { contentLength = true } = {}) {
  const log = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname).replace(/^\/+/, "") || "index.html";
    let file = path.join(WEB_DIR, name);
    if (name.includes("..")) file = null;
    else if (!fs.existsSync(file) && extra.includes(name)) file = path.join(DOS_DIR, name);
    fs.readFile(file || "/nonexistent", (err, data) => {
      // A HEAD request (the page asks whether DEMO.ZIP is there) carries no body.
      const entry = { url: req.url, host: req.headers.host, status: err ? 404 : 200,
                      bytes: err || req.method === "HEAD" ? 0 : data.length };
      log.push(entry);
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store", ...(contentLength ? { "Content-Length": data.length } : {}) });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, log, origin: "http://127.0.0.1:" + server.address().port }));
  });
}

// ---- The browser --------------------------------------------------------------------------------

async function launch() {
  const puppeteer = require(path.join(NODE_MODULES, "puppeteer-core"));
  const args = ["--disable-gpu", "--no-first-run", "--no-default-browser-check"];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
}

// One page of the web edition with its own server and browser; `query` picks emulator and machine.
class Session {
  // `viewport` as puppeteer takes it, e.g. a phone's: { width, height, deviceScaleFactor,
  // isMobile, hasTouch }.
  // `beforeLoad(page)` runs before the page is loaded (e.g. to watch it from its first line).
  static async open(query = "", { extra = [], viewport = { width: 1340, height: 1000 }, beforeLoad = null } = {}) {
    const s = new Session();
    s.site = await serve(extra);
    s.browser = await launch();
    s.page = await s.browser.newPage();
    await s.page.setViewport(viewport);
    s.requests = [];
    s.errors = [];
    s.page.on("request", (r) => s.requests.push(r.url()));
    s.page.on("pageerror", (e) => s.errors.push(e.message));
    s.page.on("console", (m) => { if (m.type() === "error" && !m.text().includes("LOG_")) s.errors.push(m.text()); });
    if (beforeLoad) await beforeLoad(s.page);
    s.started = Date.now();
    await s.page.goto(s.site.origin + "/index.html" + (query ? "?" + query : ""));
    await s.page.evaluate(() => window.demo.ready);
    s.readyAt = Date.now();
    return s;
  }

  async close() {
    if (this.browser) await this.browser.close().catch(() => {});
    if (this.site) this.site.server.close();
  }

  // The screen as one byte per pixel: 1 where it is lit.
  async pixels() {
    const { width, height, lit } = await this.page.evaluate(async () => {
      const shot = await window.demo.screen();
      const bits = new Uint8Array(shot.width * shot.height);
      for (let i = 0; i < bits.length; ++i) {
        const d = shot.data;
        bits[i] = d[4 * i] + d[4 * i + 1] + d[4 * i + 2] > 3 * 96 ? 49 : 48;
      }
      return { width: shot.width, height: shot.height, lit: new TextDecoder().decode(bits) };
    });
    return { width, height, lit: Buffer.from(lit, "latin1").map((c) => c - 48) };
  }

  async screen(fonts) {
    return new Screen(await this.pixels(), fonts);
  }

  // Waits until `predicate(screen)` holds for two screenshots in a row.
  async waitScreen(fonts, predicate, what, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    let last = null;
    let held = 0;
    let firstSeen = 0;
    while (Date.now() < end) {
      try {
        last = await this.screen(fonts);
        const now = Date.now();
        held = predicate(last) ? held + 1 : 0;
        if (held === 1) firstSeen = now;
        if (held >= 2) {
          last.seenAt = firstSeen;  // when it was first shown, for the timings
          return last;
        }
      } catch (e) {
        if (!/No frame/.test(String(e.message))) throw e;
      }
      await sleep(20);
    }
    const png = path.join(OUT_DIR, "timeout-" + process.pid + ".png");
    await this.page.screenshot({ path: png }).catch(() => {});
    const stdout = await this.page.evaluate(() => window.demo.stdout).catch(() => "");
    throw new Timeout("timed out waiting for " + what + " (page in " + png + ")" + (last ? ":\n" + last.text() : "") +
                         "\nthe emulator's standard output ends:\n" + stdout.replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "").slice(-600));
  }

  // Types through the page's keyboard path, as the hook offers it; resolves once the keys are out.
  type(text) {
    return this.page.evaluate((t) => window.demo.type(t), text);
  }

  // Types as a person at the keyboard does: key events into the page, as Chromium dispatches
  // them. ASCII on the US layout; other characters as a keyboard with their layout sends them
  // (the character as the key, with its key position when known), e.g. ЙЦУКЕН for Russian.
  async keyboard(text, positions = {}) {
    if (!this.cdp) this.cdp = await this.page.createCDPSession();
    for (const ch of text) {
      if (ch.charCodeAt(0) < 0x80) {
        await this.page.keyboard.type(ch);
      } else {
        const event = { key: ch, code: positions[ch] || "", text: ch, unmodifiedText: ch };
        await this.cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
        await this.cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch, code: event.code });
      }
    }
    await this.type("");  // until the page has passed every key on
  }

  // Presses keys of the numeric keypad as a PC keyboard sends them: each entry is a character
  // typed as keyboard() does, or a keypad key, [code, key], e.g. ["Numpad4", "ArrowLeft"] with
  // NumLock off and ["Numpad4", "4"] with it on.
  async keypad(entries) {
    if (!this.cdp) this.cdp = await this.page.createCDPSession();
    const vk = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Home: 36, End: 35, PageUp: 33,
                 PageDown: 34, Insert: 45, Delete: 46, Clear: 12 };
    for (const entry of entries) {
      if (typeof entry === "string") { await this.keyboard(entry); continue; }
      const [code, key] = entry;
      const digit = /^[0-9.]$/.test(key);
      const event = { code, key, location: 3,
                      windowsVirtualKeyCode: digit ? (key === "." ? 0x6e : 0x60 + Number(key)) : vk[key] };
      await this.cdp.send("Input.dispatchKeyEvent", { type: digit ? "keyDown" : "rawKeyDown", ...event,
                                                        ...(digit ? { text: key, unmodifiedText: key } : {}) });
      await this.cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    }
    await this.type("");
  }

  async exitCode(timeoutMs = 20000) {
    return this.page.evaluate((ms) => Promise.race([
      window.demo.exited, new Promise((resolve) => setTimeout(() => resolve(null), ms))]), timeoutMs);
  }

  async readFile(name) {
    const b64 = await this.page.evaluate(async (n) => {
      const bytes = await window.demo.readFile(n);
      let s = "";
      for (const b of bytes) s += String.fromCharCode(b);
      return btoa(s);
    }, name);
    return Buffer.from(b64, "base64");
  }

  async screenshotPage(file) {
    await this.page.screenshot({ path: file });
  }

  // Every request of the page and its workers, and what the server saw.
  foreignRequests() {
    return this.requests.filter((u) => !(u.startsWith(this.site.origin + "/") || u.startsWith("blob:" + this.site.origin + "/") || u.startsWith("data:")));
  }
  bytesServed() {
    return this.site.log.reduce((sum, e) => sum + e.bytes, 0);
  }
}

// ---- Reading the screen ------------------------------------------------------------------------
// The page's own reader (web/screentext.js, an ES module), loaded before any case runs: the
// tests read the screen exactly as the page's text mirror does.

let reader = null;
async function loadReader() {
  reader = await import(url.pathToFileURL(path.join(__dirname, "../../web/screentext.js")).href);
}
const Screen = function (pixels, fonts) { return new reader.ScreenText(pixels, fonts); };
const Fonts = function (graphics, text) { return new reader.Fonts(graphics, text); };

// ---- Calibration ------------------------------------------------------------------------------

async function calibrate(query) {
  const s = await Session.open(query + "&run=CALIB.EXE", { extra: ["CALIB.EXE"] });
  try {
    const none = new Fonts({}, {});
    const graphicsShot = await s.waitScreen(none, (sc) => reader.calibrationComplete(sc, true), "graphics calibration");
    const graphics = reader.learnGlyphs(graphicsShot, true);
    await s.type(" ");
    const textShot = await s.waitScreen(none, (sc) => reader.calibrationComplete(sc, false), "text calibration");
    const text = reader.learnGlyphs(textShot, false);
    await s.type(" ");
    if ((await s.exitCode()) !== 0) throw new BenchError("CALIB.EXE did not end with 0");
    Object.assign(graphics, reader.highGlyphs(built("highglyphs.bin")));
    return { graphics, text };
  } finally {
    await s.close();
  }
}

function fontFile(name) {
  return path.join(OUT_DIR, "font-" + name + ".json");
}

async function calibrateInto(name, query) {
  const fonts = await calibrate(query);
  const tmp = fontFile(name) + "." + process.pid;
  fs.writeFileSync(tmp, JSON.stringify(fonts));
  fs.renameSync(tmp, fontFile(name));
  return new Fonts(fonts.graphics, fonts.text);
}

async function loadFonts(name, query) {
  if (!fs.existsSync(fontFile(name))) return calibrateInto(name, query);
  const data = JSON.parse(fs.readFileSync(fontFile(name), "utf8"));
  return new Fonts(data.graphics, data.text);
}

// ---- Running cases ----------------------------------------------------------------------------

function expect(condition, message) {
  if (!condition) throw new BenchError(message);
}

// `node script CASE`: runs cases[CASE]; exit 0 on success, 1 on failure, 77 on a skip.
function main(cases) {
  const name = process.argv[2];
  if (!cases[name]) {
    console.error("cases: " + Object.keys(cases).join(" "));
    process.exit(2);
  }
  requireTools();
  loadReader().then(() => cases[name]()).then(() => { console.log("PASS " + name); process.exit(0); },
                     (e) => { console.error("FAIL " + name + ": " + (e instanceof BenchError ? e.message : e.stack)); process.exit(1); });
}

module.exports = { BenchError, Session, Screen, Fonts, built, cp866, cp866Bytes, loadFonts, calibrateInto, expect, main, sleep,
                   serve, launch, skip, OUT_DIR, WEB_DIR };
