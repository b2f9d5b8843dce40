// How often a load of the web edition dies: loads the page N times on each backend, one page at
// a time in one headless Chromium, and counts how each load ended: the program's first screen
// (its separator line on the emulator's standard output), a trap of the WebAssembly machine
// (an uncaught "unreachable" or other RuntimeError in the page or its worker), another page
// error, or nothing at all within the time allowed. With the page's own restart after a trap,
// a load also counts as shown when it got there after restarts (and the restarts are counted).
//   WEB_DIR=build/web node trapbench.js [loads per backend, default 50] [backend...]
"use strict";

const wb = require("./webbench");

const kBackends = { dosbox: "emulator=dosbox", "dosbox-x": "emulator=dosbox-x&machine=cga" };
const kSeparator = "-".repeat(52);
const kTimeoutMs = 30000;

async function oneLoad(browser, site, query) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error" && !m.text().includes("LOG_")) errors.push(m.text()); });
  const started = Date.now();
  let outcome = "stall";
  let restarts = 0;
  try {
    await page.goto(site.origin + "/index.html?" + query);
    const end = started + kTimeoutMs;
    while (Date.now() < end) {
      const state = await page.evaluate((separator) => ({
        out: window.demo ? window.demo.stdout : "", seen: window.demo && window.demo.stdout.includes(separator),
        restarts: window.demo && window.demo.traps ? window.demo.traps.length : 0,
      }), kSeparator);
      restarts = state.restarts;
      if (state.seen) { outcome = "shown"; break; }
      if (errors.length && restarts === 0) break;
      await new Promise((r) => setTimeout(r, 100));
    }
  } catch (e) {
    errors.push(String(e.message));
  }
  if (outcome !== "shown" && errors.length)
    outcome = errors.some((e) => /unreachable|RuntimeError/i.test(e)) ? "trap" : "error";
  // Where the machine was: the end of its standard output.
  const stdout = await page.evaluate(() => (window.demo ? window.demo.stdout : ""))
    .then((t) => t.replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "").slice(-120)).catch(() => "");
  await page.close().catch(() => {});
  return { outcome, restarts, ms: Date.now() - started, errors: errors.slice(0, 2), stdout };
}

(async () => {
  const loads = Number(process.argv[2] || 50);
  const names = process.argv.slice(3).length ? process.argv.slice(3) : Object.keys(kBackends);
  const site = await wb.serve();
  const browser = await wb.launch();
  const result = {};
  try {
    for (const name of names) {
      const counts = { shown: 0, trap: 0, error: 0, stall: 0, restarts: 0, loads };
      const samples = [];
      for (let i = 0; i < loads; ++i) {
        const r = await oneLoad(browser, site, kBackends[name]);
        counts[r.outcome] += 1;
        counts.restarts += r.restarts;
        if (r.outcome !== "shown" || r.restarts) samples.push(r);
        process.stderr.write(r.outcome[0]);
      }
      process.stderr.write("\n");
      result[name] = { ...counts, notShown: samples.slice(0, 5) };
    }
  } finally {
    await browser.close();
    site.server.close();
  }
  console.log(JSON.stringify(result, null, 2));
})();
