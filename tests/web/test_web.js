// The web edition in headless Chromium: the first start on each backend read from the screen
// pixels, the exit code, the file written back, the page's requests; and the start-up refusal
// on CPUs below the 386, which only DOSBox-X emulates.
//   node test_web.js CASE      (the CMake tests set WEB_DIR, WEB_DOS_DIR, WEB_OUT_DIR)
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const url = require("url");
const wb = require("./webbench");
const { expect } = wb;

const kInstalled = "Установлена защита файла (Первый запуск)";
const kSeparator = "-".repeat(52);
const kPrompt = "Строка, целое, вещественное: ";
const kOldCpu = "Для этой программы нужен процессор 80386 или новее";
const kExitOldCpu = 252;

// The machines the edition runs on, by the page's address options.
const kBackends = {
  dosbox: "emulator=dosbox",
  dosboxx_cga: "emulator=dosbox-x&machine=cga",
};

// The echo of a line: the word, the integer in 10 columns, the real in 10 with 4 decimals.
const echo = (word, integer, real) => word + String(integer).padStart(10) + real.padStart(10);

// The protection record written at first start: 35 bytes that were zero in the file as built,
// now the masked header, the length, the flag 1 and the mask. Returns its offset.
function recordOffset(before, after) {
  const hits = [];
  for (let p = 0; p + 35 <= after.length; ++p) {
    if (after[p + 32] !== 1 || after.readUInt32LE(p + 28) !== before.length) continue;
    const mask = after.readUInt16LE(p + 33);
    let same = true;
    for (let i = 0; i < 14 && same; ++i) same = (after.readUInt16LE(p + 2 * i) ^ mask) === before.readUInt16LE(2 * i);
    if (same && before.subarray(p, p + 35).every((b) => b === 0)) hits.push(p);
  }
  expect(hits.length === 1, "places holding a valid protection record: " + hits.length);
  return hits[0];
}

// The page's errors but the emulator's traps that the page met itself (it started the emulator
// again on the same files and said so); those are counted in the output.
async function unhandledErrors(s) {
  const traps = await s.page.evaluate(() => window.demo.traps);
  if (traps.length) console.log("TRAP: the page restarted the emulator " + traps.length + " time(s): " +
                                traps.map((t) => t.message).join("; "));
  return s.errors.filter((e) => !traps.some((t) => t.message.includes(e) || e.includes(t.message)));
}

function report(figures) {
  const file = path.join(wb.OUT_DIR, "figures.json");
  let all = {};
  try { all = JSON.parse(fs.readFileSync(file, "utf8")); } catch (e) { /* first figures */ }
  Object.assign(all, figures);
  fs.writeFileSync(file, JSON.stringify(all, null, 2));
  console.log(JSON.stringify(figures));
}

// The first start, typed at and ended, on one backend.
async function firstStart(name) {
  const query = kBackends[name];
  const fonts = await wb.loadFonts(name, query);
  const s = await wb.Session.open(query);
  try {
    const pristine = wb.built("DEMO.EXE");
    // Timings are taken when the text is drawn; the checks then wait for the blinking bar behind
    // it to be off, as a row with the bar on reads differently in its cell.
    let shot = await s.waitScreen(fonts, (sc) => sc.rowHas(4, kPrompt), "the prompt");
    const toPrompt = shot.seenAt - s.started;
    shot = await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt without the bar");
    expect(shot.rowIs(1, kInstalled), "status row:\n" + shot.text());
    expect(shot.rowIs(2, kSeparator), "separator row:\n" + shot.text());
    expect(shot.rowIs(3, ""), "empty row:\n" + shot.text());

    // A line in Latin letters, one with a Cyrillic word, one of punctuation; each echoes in its
    // columns. The last is edited with every key the editor knows before Enter: what it shows
    // is what those keys did.
    const punctuation = "!@#$%^&*()_+-=[]{};:'\"<>/?\\|`~.";
    const lines = [
      { keys: "abc 12 3.5", shows: "abc 12 3.5", echo: echo("abc", 12, "3.5000") },
      { keys: "Привет -7 2.25", shows: "Привет -7 2.25", echo: echo("Привет", -7, "2.2500") },
      { keys: "ёЁъЪ $FF 1e3", shows: "ёЁъЪ $FF 1e3", echo: echo("ёЁъЪ", 255, "1000.0000") },
      { keys: punctuation + " 1 2", shows: punctuation + " 1 2", echo: echo(punctuation, 1, "2.0000") },
      { keys: "xbcd 5 1.5{Home}{Delete}a{End}{Backspace}7{ArrowLeft}{ArrowLeft}{ArrowLeft}{ArrowLeft}" +
              "{ArrowLeft}{Insert}9{Insert}{ArrowRight}{ArrowLeft}",
        shows: "abcd 9 1.7", echo: echo("abcd", 9, "1.7000") },
    ];
    let row = 4;
    const enterToEcho = [];
    for (const line of lines) {
      await s.type(line.keys);
      await s.waitScreen(fonts, (sc) => sc.rowIs(row, kPrompt + line.shows), "the typed line " + JSON.stringify(line.keys));
      const before = Date.now();
      await s.type("{Enter}");
      shot = await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, line.echo) && sc.rowHas(row + 3, kPrompt),
                                "the echo of " + JSON.stringify(line.keys));
      enterToEcho.push(shot.seenAt - before);
      shot = await s.waitScreen(fonts, (sc) => sc.rowIs(row + 3, kPrompt), "the next prompt");
      expect(shot.rowIs(row + 1, ""), "row below the line:\n" + shot.text());
      row += 3;
    }
    // The same through the page's key events: a Latin line and a Russian word typed on the
    // Russian layout, which DOS must get as CP866 whatever the key's Latin letter.
    const russian = { М: "KeyV", и: "KeyB", р: "KeyH" };
    await s.keyboard("Мир 3 4,5", russian);
    await s.waitScreen(fonts, (sc) => sc.rowIs(row, kPrompt + "Мир 3 4,5"), "the line typed on the keyboard");
    await s.page.keyboard.press("Enter");
    await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, echo("Мир", 3, "4.0000")) && sc.rowIs(row + 3, kPrompt),
                       "the echo of the line typed on the keyboard");
    row += 3;

    // The keypad: with NumLock off its keys edit (Numpad4 is the left arrow), with it on they type
    // digits. The editing keys must act where they are pressed: "abcd", left twice, X, Home, H,
    // Del takes the a, End, E; then Home, right, Ins, Z over the b, Ins, End and the numbers.
    await s.keypad(["abcd", ["Numpad4", "ArrowLeft"], ["Numpad4", "ArrowLeft"], "X", ["Numpad7", "Home"], "H",
                    ["NumpadDecimal", "Delete"], ["Numpad1", "End"], "E", ["Numpad7", "Home"], ["Numpad6", "ArrowRight"],
                    ["Numpad0", "Insert"], "Z", ["Numpad0", "Insert"], ["Numpad1", "End"],
                    " ", ["Numpad4", "4"], ["Numpad2", "2"], " 0", ["NumpadDecimal", "."], "5"]);
    await s.waitScreen(fonts, (sc) => sc.rowIs(row, kPrompt + "HZXcdE 42 0.5"), "the line edited on the keypad");
    await s.page.keyboard.press("NumpadEnter");
    await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, echo("HZXcdE", 42, "0.5000")) && sc.rowIs(row + 3, kPrompt),
                       "the echo of the line edited on the keypad");
    row += 3;

    if (name === "dosbox") await s.screenshotPage(path.join(wb.OUT_DIR, "web-page.png"));

    await s.type("{Escape}");
    const code = await s.exitCode();
    expect(code === 0, "exit code after Esc: " + code);

    const after = await s.readFile("DEMO.EXE");
    expect(after.length === pristine.length, "DEMO.EXE read back is " + after.length + " bytes, built " + pristine.length);
    const at = recordOffset(pristine, after);
    const outside = [];
    for (let i = 0; i < after.length; ++i) if (after[i] !== pristine[i] && (i < at || i >= at + 35)) outside.push(i);
    expect(outside.length === 0, "bytes outside the record changed: " + outside.slice(0, 10));

    const served = s.bytesServed();
    const requests = s.site.log.map((e) => e.url + " " + e.bytes);

    // A new load starts from the files as built: the first start again.
    await s.page.reload();
    await s.page.evaluate(() => window.demo.ready);
    shot = await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt after a reload");
    expect(shot.rowIs(1, kInstalled), "status row after a reload:\n" + shot.text());

    const errors = await unhandledErrors(s);
    expect(errors.length === 0, "page errors: " + errors.join("; "));
    const foreign = s.foreignRequests();
    expect(foreign.length === 0, "requests beyond 127.0.0.1: " + foreign.join(" "));
    expect(s.site.log.every((e) => e.status === 200), "requests that failed: " +
           s.site.log.filter((e) => e.status !== 200).map((e) => e.url).join(" "));
    report({ [name]: { toReadyMs: s.readyAt - s.started, toPromptMs: toPrompt, enterToEchoMs: enterToEcho,
                       bytesServed: served, requests } });
  } finally {
    await s.close();
  }
}

// DEMO.EXE on a CPU that DOSBox-X emulates: below the 386 one line in text mode and its exit
// code, with the file untouched; a 386 gets the program.
async function onCpu(cputype) {
  const name = "dosboxx_cga";
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const old = cputype === "8086" || cputype === "286";
  // The sentence under the screen as it first translates the refusal, and what the line under
  // the screen said then.
  const s = await wb.Session.open(kBackends[name] + "&cputype=" + cputype, {
    beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        const line = document.getElementById("state");
        if (!window.exitLineAt && line && /ended with exit code/.test(line.textContent)) window.exitLineAt = performance.now();
        const meaning = document.getElementById("meaning");
        if (window.refusalShown || !meaning || !/needs an 80386/.test(meaning.textContent)) return;
        window.refusalShown = { meaning: meaning.textContent, state: document.getElementById("state").textContent,
                                at: performance.now() };
      }).observe(document, { subtree: true, childList: true, characterData: true });
    }),
  });
  try {
    const pristine = wb.built("DEMO.EXE");
    if (old) {
      const code = await s.exitCode(30000);
      const want = wb.cp866Bytes(kOldCpu);
      // The line stands on its own row, wherever the shell left the cursor.
      const rows = (sc) => {
        let found = 0;
        for (let r = 1; r <= 25; ++r) if (sc.rowIs(r, want, false)) ++found;
        return found;
      };
      const shot = await s.waitScreen(fonts, (sc) => rows(sc) > 0, "the message on a " + cputype);
      expect(rows(shot) === 1, "rows holding the message: " + rows(shot) + "\n" + shot.text(false));
      expect(code === kExitOldCpu, "exit code on a " + cputype + ": " + code);
      // The page's text mirror reads the line in Russian, though DOSBox-X's CGA draws it in its
      // own code page, and the sentence under the screen translates it.
      await s.page.waitForFunction((t) => (window.demo.screenText || []).includes(t), { timeout: 30000 }, kOldCpu)
        .catch(() => {});
      const rowsRead = await s.page.evaluate(() => window.demo.screenText);
      expect(rowsRead && rowsRead.includes(kOldCpu), "the mirror on a " + cputype + ":\n" + (rowsRead || []).join("\n"));
      // The sentence comes with the line, before DOS hands over the exit code; then it names
      // the code too, as the line under the screen does.
      const first = await s.page.evaluate(() => window.refusalShown);
      expect(first && !/exit code/.test(first.meaning) && /^Running DEMO\.EXE/.test(first.state),
             "the sentence on a " + cputype + " came with the exit code: " + JSON.stringify(first));
      const meaning = await s.page.$eval("#meaning", (e) => e.textContent);
      expect(/needs an 80386 processor or newer.*\(exit code 252\)/.test(meaning), "the sentence on a " + cputype + ": " + meaning);
      const state = await s.page.$eval("#state", (e) => e.textContent);
      expect(/ended with exit code 252/.test(state), "the line on a " + cputype + ": " + state);
      const times = await s.page.evaluate(() => ({ ready: window.demo.timings.ready, exit: window.exitLineAt }));
      report({ ["cpu_" + cputype]: { sentenceAfterReadyMs: Math.round(first.at - times.ready),
                                     exitLineAfterReadyMs: Math.round(times.exit - times.ready) } });
      const after = await s.readFile("DEMO.EXE");
      expect(after.equals(pristine), "DEMO.EXE changed on a " + cputype);
    } else {
      await s.waitScreen(fonts, (sc) => sc.rowIs(1, kInstalled) && sc.rowIs(4, kPrompt), "the prompt");
      await s.type("{Escape}");
      const code = await s.exitCode();
      expect(code === 0, "exit code after Esc on a " + cputype + ": " + code);
    }
  } finally {
    await s.close();
  }
}

// A full line and keys held past its end: every refused key is dropped at once (the bell is
// the speaker's and holds nothing up), and a line typed at speed behind them arrives whole.
// Enter-to-echo after the refused keys is a figure.
async function fullLine(name) {
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const s = await wb.Session.open(kBackends[name]);
  try {
    await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt");
    const full = "abcdefghij".repeat(5);
    const figures = {};
    let row = 4;
    // The bell, which the page cannot sound, is shown: the screen's frame flashes.
    await s.page.evaluate(() => {
      window.bellsShown = 0;
      window.lastBellAt = 0;
      window.samplesSinceBell = 0;
      document.getElementById("screen").addEventListener("animationstart", () => ++window.bellsShown);
      window.demo.on("bell", () => { window.lastBellAt = performance.now(); window.samplesSinceBell = 0; });
      window.demo.on("sound", (samples) => { window.samplesSinceBell += samples; });
    });
    for (const refused of [1, 6, 20]) {
      await s.type(full);
      await s.waitScreen(fonts, (sc) => sc.rowHas(row, kPrompt + full), "the full line");
      // As a held key repeats: key events as fast as the page's queue sends them.
      await s.type("z".repeat(refused));
      const before = Date.now();
      await s.type("{Enter}");
      const shot = await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, echo(full, 0, "0.0000")) && sc.rowHas(row + 3, kPrompt),
                                      "the echo of the full line after " + refused + " refused keys");
      figures["enterToEchoAfter" + refused + "RefusedMs"] = shot.seenAt - before;
      // The emulator hands its sound over in batches: the flash may come a few tenths later.
      await s.page.waitForFunction(() => window.bellsShown > 0, { timeout: 3000 }).catch(() => {});
      const shown = await s.page.evaluate(() => window.bellsShown);
      figures["bellsShownAfter" + refused + "Refused"] = shown;
      expect(shown > 0, "no bell shown after " + refused + " refused keys");
      row += 3;
      // Once the bell has ended the sign stays off: a line that fits shows none, though DOSBox
      // holds its speaker's level for seconds after a tone. The emulator's sound comes a tenth
      // of a second or more behind its screen, and on a busy machine it can stall for over a
      // second and then bring the rest of the bell: the bell has ended once a second of the
      // emulator's own sound (both backends mix at 44.1 to 48 kHz) and a second of the page's
      // time have passed without it. (The line's numbers are those the full line's echo shows,
      // as fields left out keep the last values.)
      const quietAt = Date.now();
      await s.page.waitForFunction(() => performance.now() - window.lastBellAt > 1000 && window.samplesSinceBell >= 44100,
                                   { timeout: 10000, polling: 50 });
      figures["bellEndedAfter" + refused + "RefusedMs"] = Date.now() - quietAt;
      await s.page.evaluate(() => { window.bellsShown = 0; });
      await s.type("ok 0 0{Enter}");
      await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, echo("ok", 0, "0.0000")) && sc.rowHas(row + 3, kPrompt),
                         "the echo of a line that fits after " + refused + " refused keys");
      await wb.sleep(500);
      const unasked = await s.page.evaluate(() => window.bellsShown);
      expect(unasked === 0, "the bell shown " + unasked + " time(s) for a line that fits, after " + refused + " refused keys");
      row += 3;
      if (row > 10) {
        await s.type("{Escape}");
        expect((await s.exitCode()) === 0, "exit code");
        await s.page.evaluate(() => window.demo.run({}));
        await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt of the next run");
        row = 4;
      }
    }
    // In one burst: a full line, eleven keys too many, Enter, and two lines typed at speed.
    await s.type(full + "z".repeat(11) + "{Enter}hello 1 2{Enter}abcdefghijklmnopqrstuvwxyz 3 4{Enter}");
    await s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, echo(full, 0, "0.0000")) &&
                       sc.rowIs(row + 5, echo("hello", 1, "2.0000")) &&
                       sc.rowIs(row + 8, echo("abcdefghijklmnopqrstuvwxyz", 3, "4.0000")),
                       "every key of the burst arrived", 20000);
    expect((await s.page.evaluate(() => window.bellsShown)) > 0, "no bell shown for the burst's refused keys");
    report({ ["full_line_" + name]: figures });
  } finally {
    await s.close();
  }
}

// ---- Loading -------------------------------------------------------------------------------------

// The loading line on a slow line: the megabytes fetched of a total known from the first line,
// whether or not the server sends the length; a click on "Run again" and keys typed while
// loading are told beside the count and stay told as it goes on.
async function loadingLine(name) {
  const stem = name === "dosbox" ? "wdosbox" : "wdosbox-x";
  const bytes = [".js", ".wasm"].reduce((n, ext) => n + fs.statSync(path.join(wb.WEB_DIR, stem + ext)).size, 0);
  const total = (bytes / 1e6).toFixed(1);
  const figures = {};
  for (const contentLength of [false, true]) {
    const site = await wb.serve([], { contentLength });
    const browser = await wb.launch();
    try {
      const page = await browser.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send("Network.enable");
      // 16 Mbit/s: a few seconds for DOSBox-X's 8 MB, time enough for many counts.
      await cdp.send("Network.emulateNetworkConditions",
                     { offline: false, latency: 20, downloadThroughput: 2e6, uploadThroughput: 1e6 });
      // Every text the line holds, from the first.
      await page.evaluateOnNewDocument(() => {
        window.stateLines = [];
        new MutationObserver(() => {
          const e = document.getElementById("state");
          const text = e ? e.textContent : null;
          if (text !== null && text !== window.stateLines[window.stateLines.length - 1]) window.stateLines.push(text);
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      const t0 = Date.now();
      await page.goto(site.origin + "/index.html?" + kBackends[name], { waitUntil: "domcontentloaded" });
      const progress = /^Loading (DOSBox|DOSBox-X)… (\d+\.\d) of (\d+\.\d) MB\./;
      const lines = () => page.evaluate(() => window.stateLines);
      // Once the count has begun: a click and two keys.
      await page.waitForFunction((re) => window.stateLines.some((t) => new RegExp(re).test(t) && !/… 0\.0 of/.test(t)),
                                 { timeout: 60000 }, progress.source);
      const lateAt = (await lines()).length;
      await page.evaluate(() => { document.getElementById("run-again").click(); window.demo.type("ab"); });
      await page.evaluate(() => window.demo.ready);
      figures[contentLength ? "withLengthMs" : "withoutLengthMs"] = Date.now() - t0;
      const all = await lines();
      const counts = all.map((t) => t.match(progress)).filter(Boolean);
      const how = contentLength ? "with the length sent" : "without a length";
      expect(counts.length >= 3, how + ": loading lines: " + all.join(" | "));
      expect(counts.every((m) => m[1] === (name === "dosbox" ? "DOSBox" : "DOSBox-X") && m[3] === total),
             how + ": the total is not " + total + " MB in every line: " + counts.map((m) => m[0]).join(" | "));
      const got = counts.map((m) => Number(m[2]));
      expect(got.every((v, i) => i === 0 || v >= got[i - 1]), how + ": the count went back: " + got.join(" "));
      expect(got[0] < Number(total) / 2 && got[got.length - 1] === Number(total), how + ": the count: " + got.join(" "));
      // Every count after the click tells what waits, until the emulator runs.
      const after = all.slice(lateAt + 1).filter((t) => progress.test(t));
      expect(after.length > 0, how + ": no count after the click: " + all.slice(lateAt).join(" | "));
      for (const t of after.slice(1))
        expect(/The click is taken: the next run starts once the emulator runs\./.test(t) && /2 key\(s\) typed wait for it\./.test(t),
               how + ": the line forgot what waits: " + t);
    } finally {
      await browser.close();
      site.server.close();
    }
  }
  report({ ["loading_" + name]: figures });
}

// ---- Responsive in every state, the keyboard on the controls, pastes, runs at the DOS prompt ----

// The first frame of each run, as the page is handed it (a frame of the old run, still running
// while the click is taken, is not the new run's).
function watchFirstFrames() {
  if (window.firstFrames) return;
  window.firstFrames = { run: null, at: 0, starts: 0, afterFirst: false };
  window.demo.on("run-start", (r) => Object.assign(window.firstFrames, {
    run: r, at: 0, starts: window.firstFrames.starts + 1, afterFirst: window.demo.timings.ready !== null }));
  window.demo.on("frame", ({ run }) => {
    if (run === window.firstFrames.run && !window.firstFrames.at) window.firstFrames.at = performance.now();
  });
}

// A click on a control, timed inside the page: to visible feedback (the line under the screen
// or the screen itself changes, then a frame is painted) and to the new run's first screen (its
// first frame drawn and painted).
async function clickTimed(s, selector) {
  await s.page.evaluate(watchFirstFrames);
  return s.page.evaluate(async (sel) => {
    const state = document.getElementById("state");
    const canvas = document.getElementById("screen");
    const before = state.textContent;
    const starts = window.firstFrames.starts;
    const frames = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const t0 = performance.now();
    document.querySelector(sel).click();
    while (state.textContent === before && !canvas.classList.contains("switching")) await frames();
    await frames();
    const feedback = performance.now() - t0;
    while (window.firstFrames.starts === starts || !window.firstFrames.at) await frames();
    await frames();
    return { feedbackMs: Math.round(feedback), firstScreenMs: Math.round(performance.now() - t0) };
  }, selector);
}

// On a desktop and on a phone's viewport with touch (where the screen's keys come through the
// text field): the same clicks, timed the same way.
async function responsive(name, { phone = false } = {}) {
  const viewport = phone ? kPhone : undefined;
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const figures = {};
  // While loading: a click on "Run again" before the emulator runs is taken, and said so.
  {
    const site = await wb.serve();
    const browser = await wb.launch();
    try {
      const page = await browser.newPage();
      if (viewport) await page.setViewport(viewport);
      await page.goto(site.origin + "/index.html?" + kBackends[name], { waitUntil: "domcontentloaded" });
      await page.waitForFunction(() => window.demo && document.getElementById("run-again"));
      await page.evaluate(watchFirstFrames);
      const timed = page.evaluate(async () => {
        const state = document.getElementById("state");
        const frames = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
        const t0 = performance.now();
        document.getElementById("run-again").click();
        const said = state.textContent;
        await frames();
        const feedbackMs = Math.round(performance.now() - t0);
        // The run asked for follows the first one: its first screen.
        while (!window.firstFrames.afterFirst || !window.firstFrames.at) await new Promise((r) => setTimeout(r, 10));
        await frames();
        return { said, feedbackMs, firstScreenMs: Math.round(performance.now() - t0) };
      });
      // Keys typed after the click wait for the run it asked for, rather than going to the
      // first run, which that run stops (on the desktop: the phone's keys come through its field).
      let typedWhileLoading = null;
      if (!phone) {
        await page.waitForFunction(() => /The click is taken/.test(document.getElementById("state").textContent));
        await page.focus("#screen");
        await page.keyboard.type("abc 1 2");
        typedWhileLoading = await page.evaluate(() => window.demo.timings.ready === null);
      }
      const t = await timed;
      expect(/loading/i.test(t.said) && /The click is taken/.test(t.said), "the line after a click while loading: " + t.said);
      figures.whileLoading = { feedbackMs: t.feedbackMs, firstScreenMs: t.firstScreenMs };
      if (!phone) {
        const view = Object.assign(Object.create(wb.Session.prototype), { page });
        await view.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt + "abc 1 2"), "the keys typed " +
                              (typedWhileLoading ? "while loading" : "just after loading") + " on the asked run's line");
        await page.keyboard.press("Enter");
        await view.waitScreen(fonts, (sc) => sc.rowIs(6, echo("abc", 1, "2.0000")), "their echo");
      }
    } finally {
      await browser.close();
      site.server.close();
    }
  }
  const s = await wb.Session.open(kBackends[name], viewport ? { viewport } : {});
  try {
    const prompt = () => s.waitScreen(fonts, (sc) => sc.rowIs(2, kSeparator) && sc.rowHas(4, kPrompt), "the prompt");
    await prompt();
    figures.atPrompt = await clickTimed(s, "#run-again");
    await prompt();
    // At the question.
    await s.page.select("#infect", "append");
    await s.page.click("#run-again");
    await waitState(s, (st) => st.dialogue === "question", "the question");
    figures.atQuestion = await clickTimed(s, "#run-again");
    // The file is still infected: the new run asks again.
    await waitState(s, (st) => st.dialogue === "question", "the question again");
    await s.type("y{Enter}");
    await prompt();
    // At the DOS prompt.
    await s.type("{Escape}");
    expect((await s.exitCode()) === 0, "exit code after Esc");
    figures.atDosPrompt = await clickTimed(s, "#run-again");
    await prompt();
    // Mid-paste: the click drops the rest of the paste.
    await pasteInto(s, ("abc 1 2\n").repeat(40), phone ? "#typing" : "#screen");
    await s.page.waitForFunction(() => /^Pasting/.test(document.getElementById("paste-progress").textContent));
    figures.midPaste = await clickTimed(s, "#run-again");
    const progress = await s.page.$eval("#paste-progress", (e) => e.textContent);
    expect(/cancelled/.test(progress), "the paste after the click: " + progress);
    await prompt();
    // A double click: the two runs follow each other, the second on drive C as the first left
    // it (the record installed: clean).
    await s.page.evaluate(() => { document.getElementById("run-again").click(); document.getElementById("run-again").click(); });
    await prompt();
    const st = await waitState(s, (x) => x.status !== null, "the status after a double click");
    expect(st.status === 0, "status after a double click: " + st.status);
    report({ ["responsive_" + (phone ? "phone_" : "") + name]: figures });
    for (const [state, f] of Object.entries(figures))
      if (typeof f === "object") expect(f.firstScreenMs < 10000, state + ": the new run's first screen after " + f.firstScreenMs + " ms");
  } finally {
    await s.close();
  }
}

// A paste as the browser hands it to the focused screen (Ctrl+V).
async function pasteInto(s, text, into = "#screen") {
  await s.page.evaluate((t, selector) => {
    const target = document.querySelector(selector);
    target.focus();
    const data = new DataTransfer();
    data.setData("text/plain", t);
    target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text, into);
}

async function pastes(name) {
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const s = await wb.Session.open(kBackends[name]);
  try {
    await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt");
    // Ctrl+V on the screen pastes (the key itself reaches nothing): a line too long for the
    // program is cut to the 50 characters it takes, and the page says so.
    const long = "q".repeat(300) + " 1 2";
    await s.page.focus("#screen");
    await s.page.keyboard.down("Control");
    await s.page.keyboard.press("KeyV");
    await s.page.keyboard.up("Control");
    await pasteInto(s, long + "\n");
    await s.page.waitForFunction(() => /^Pasted/.test(document.getElementById("paste-progress").textContent), { timeout: 20000 });
    const said = await s.page.$eval("#paste-progress", (e) => e.textContent);
    expect(/1 line\(s\) longer than the program's 50 characters were cut/.test(said), "after the long line: " + said);
    await s.waitScreen(fonts, (sc) => sc.rowIs(6, echo("q".repeat(50), 0, "0.0000")) && sc.rowIs(7, kPrompt), "the cut line's echo");
    // A long paste shows its progress and stops when asked: nothing more arrives.
    await pasteInto(s, "abcdefghij 1 2\n".repeat(60));
    await s.page.waitForFunction(() => /^Pasting: [1-9]\d* of 900/.test(document.getElementById("paste-progress").textContent));
    await s.page.click("#paste-cancel");
    const stopped = await s.page.$eval("#paste-progress", (e) => e.textContent);
    expect(/^Paste cancelled after \d+ of 900/.test(stopped), "after the stop: " + stopped);
    await wb.sleep(300);
    const a = (await s.screen(fonts)).text();
    await wb.sleep(1000);
    const b = (await s.screen(fonts)).text();
    // The blinking bar reads as "_" in its cell (and "?" in the cell below) in one of the two.
    const unbarred = (text) => text.split("\n").map((row) => row.replace(/[_?]/g, " ").trimEnd()).join("\n");
    const same = unbarred(a) === unbarred(b);
    expect(same, "keys still arrived after the paste was stopped:\n" + a + "\n---\n" + b);
    // Esc during a paste goes at once: the program ends long before the paste would have.
    await pasteInto(s, "abcdefghij 1 2\n".repeat(60));
    await s.page.waitForFunction(() => /^Pasting: [1-9]/.test(document.getElementById("paste-progress").textContent));
    const t0 = Date.now();
    await s.page.keyboard.press("Escape");
    const code = await s.exitCode(20000);
    expect(code === 0, "exit code after Esc mid-paste: " + code);
    report({ ["paste_" + name]: { escMidPasteToExitMs: Date.now() - t0 } });
  } finally {
    await s.close();
  }
}

// The page's controls from the keyboard, and the screen let go of by F6: the keys that work the
// controls reach no program.
async function keyboardControls(name) {
  const fonts = await wb.loadFonts(name, kBackends[name]);
  // An unknown value, an unknown option, and an option given twice (the first one counts).
  const s = await wb.Session.open(kBackends[name] + "&cputype=486x&colour=1&emulator=dosbox");
  try {
    const note = await s.page.$eval("#options-note", (e) => e.textContent);
    expect(/cputype=486x is not known/.test(note) && /colour is not an option/.test(note) &&
           /emulator=dosbox \(given after emulator=dosbox(-x)?, which counts\)/.test(note), "the options line: " + note);
    await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt");
    await s.page.focus("#screen");
    await s.page.keyboard.press("F6");
    const focused = () => s.page.evaluate(() => document.activeElement.id || document.activeElement.value || document.activeElement.tagName);
    expect((await focused()) === "infect", "F6 moved the focus to " + (await focused()));
    await s.page.keyboard.press("ArrowDown");
    expect((await s.page.$eval("#infect", (e) => e.value)) === "append", "the arrow key did not choose the next infection");
    await s.page.keyboard.press("Tab");
    expect((await focused()) === "/NOANTI", "Tab went to " + (await focused()));
    await s.page.keyboard.press("Space");
    expect(await s.page.$eval('#switches input[value="/NOANTI"]', (e) => e.checked), "Space did not tick /NOANTI");
    await s.page.keyboard.press("Space");
    for (let i = 0; i < 5; ++i) await s.page.keyboard.press("Tab");
    expect((await focused()) === "run-again", "five Tabs on went to " + (await focused()));
    // The focus ring is drawn.
    const ring = await s.page.$eval("#run-again", (e) => getComputedStyle(e).outlineStyle);
    expect(ring !== "none", "no visible focus on the button");
    const shot = await s.screen(fonts);
    expect(shot.rowIs(4, kPrompt) || shot.rowHas(4, kPrompt + " "), "keys for the controls reached the program:\n" + shot.text());
    await s.page.keyboard.press("Enter");
    await waitState(s, (st) => st.dialogue === "question", "the question after Enter on Run again");
    // The new run has the screen's focus: its keys go to the program.
    await s.page.keyboard.type("y");
    await s.page.keyboard.press("Enter");
    const st = await waitState(s, (x) => x.status !== null, "the status line");
    expect(st.status === -1, "status " + st.status);
  } finally {
    await s.close();
  }
}

// A run typed at the DOS prompt: the infection and the program typed there, the page's line,
// sentence and drive C follow it.
async function typedRun(name) {
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const s = await wb.Session.open(kBackends[name]);
  try {
    await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt");
    await s.type("{Escape}");
    expect((await s.exitCode()) === 0, "exit code after Esc");
    await s.page.focus("#screen");
    await s.type("TOOLS\\INFECT.EXE append DEMO.EXE{Enter}");
    await wb.sleep(1500);
    await s.type("DEMO.EXE{Enter}");
    await waitState(s, (st) => st.dialogue === "question", "the question of the typed run");
    await s.type("y{Enter}");
    const st = await waitState(s, (x) => x.status === -1, "the typed run's status line");
    expect(/^The status line: Virus removed with the user's consent/.test(st.meaning), "the sentence: " + st.meaning);
    await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the typed run's prompt");
    await s.type("{Escape}");
    await s.page.waitForFunction(() => /typed at the DOS prompt has ended/.test(document.getElementById("state").textContent), { timeout: 20000 });
    await s.page.waitForSelector('#file-list [data-file="DEMO.VIR"]', { timeout: 10000 });
  } finally {
    await s.close();
  }
}

// The screen as text (the page's mirror, the glyphs learnt by the page from the machine) equal to
// the expected screen, cell for cell: the first start and an echo in the graphics mode, the
// alarm and the question in text mode, the cure's status line; copied on request.
async function mirrorCase(name) {
  const s = await wb.Session.open(kBackends[name]);
  const rowsNow = () => s.page.evaluate(() => window.demo.screenText);
  const waitRows = async (predicate, what) => {
    const end = Date.now() + 60000;
    let rows = null;
    while (Date.now() < end) {
      rows = await rowsNow();
      if (rows && predicate(rows)) return rows;
      await wb.sleep(100);
    }
    throw new wb.BenchError("the mirror never showed " + what + ":\n" + (rows || []).join("\n"));
  };
  const screenOf = (...top) => [...top, ...Array(25 - top.length).fill("")];
  const same = (rows, want) => rows.every((r, i) => r === want[i]);
  try {
    const line = "Привет 1 2.5";
    await waitRows((r) => r[3] === kPrompt.trimEnd(), "the prompt");
    await s.type(line + "{Enter}");
    const want = screenOf(kInstalled, kSeparator, "", kPrompt + line, "", echo("Привет", 1, "2.5000"), kPrompt.trimEnd());
    const rows = await waitRows((r) => same(r, want), "the first start and the echo");
    const shown = await s.page.$eval("#mirror", (e) => e.textContent);
    expect(shown === rows.join("\n").replace(/\n+$/, "") + "\n", "the mirror on the page:\n" + shown);
    // The live region tells a new line once it has stood for half a second.
    await s.page.waitForFunction((t) => document.getElementById("mirror-news").textContent.includes(t),
                                 { timeout: 5000 }, echo("Привет", 1, "2.5000")).catch(() => {});
    const news = await s.page.$eval("#mirror-news", (e) => e.textContent);
    expect(news.includes(echo("Привет", 1, "2.5000")), "the live region told: " + news);
    await s.page.click("#copy-text");
    await s.page.waitForFunction(() => document.getElementById("copy-note").textContent !== "", { timeout: 5000 }).catch(() => {});
    const note = await s.page.$eval("#copy-note", (e) => e.textContent);
    expect(/^(Copied|Selected)/.test(note), "after the copy: " + note);
    // Text mode: the alarm and the question, one below the other.
    await clickRun(s, { infect: "append" });
    await waitRows((r) => r.some((row, i) => row === kAlarm && r[i + 1] === kQuestion.trimEnd()), "the alarm and the question in text mode");
    await s.type("y{Enter}");
    await waitRows((r) => same(r, screenOf("Вирус удален с разрешения пользователя", kSeparator, "", kPrompt.trimEnd())),
                   "the cure's status line and the prompt");
  } finally {
    await s.close();
  }
}

// A phone held upright, as puppeteer emulates it: a touch screen, no mouse, no key presses.
const kPhone = { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// How large the screen is drawn at a viewport, in device pixels: whole CSS pixels per pixel
// where they fit, else the largest size that fits in whole device pixels; never wider than the
// page.
const kFits = [
  { viewport: { width: 360, height: 740, deviceScaleFactor: 3 }, device: [1008, 630] },
  { viewport: { width: 412, height: 915, deviceScaleFactor: 2.625 }, device: [1018, 636] },
  { viewport: { width: 740, height: 360, deviceScaleFactor: 3 }, device: [1056, 660] },
  { viewport: { width: 768, height: 1024, deviceScaleFactor: 2 }, device: [1280, 800] },
  // Too short only: rather than drop columns of pixels it stays whole and the page scrolls.
  { viewport: { width: 800, height: 500, deviceScaleFactor: 1 }, device: [640, 400] },
  { viewport: { width: 1340, height: 1000, deviceScaleFactor: 1 }, device: [1280, 800] },
  // Back to the phone of the rest of the case.
  { viewport: {}, device: [672, 420] },
];

// The colours inside a PNG file's border of 3 pixels, where the clip's rounding and the focus
// ring do not reach (ImageMagick), or null without ImageMagick.
function colours(file) {
  try {
    return Number(execFileSync("convert", [file, "-shave", "3x3", "-format", "%k", "info:"]).toString());
  } catch (e) {
    if (e.code === "ENOENT") return null;
    throw e;
  }
}

// Nothing of the panel runs past its section on a phone (the infection menu's long options).
async function checkPanelFits(s) {
  const over = await s.page.evaluate(() => [...document.querySelectorAll("#panel section select, #panel section button")]
    .filter((e) => e.getBoundingClientRect().right > e.closest("section").getBoundingClientRect().right + 0.5)
    .map((e) => e.id || e.textContent));
  expect(over.length === 0, "controls clipped by their panel: " + over.join(", "));
  const first = await s.page.evaluate(() => {
    const about = document.getElementById("about").getBoundingClientRect().top;
    return about < document.getElementById("screen").getBoundingClientRect().top;
  });
  expect(first, "what the page is does not stand above the screen");
}

async function checkFits(s) {
  let unchecked = false;
  for (const { viewport, device } of kFits) {
    await s.page.setViewport({ ...kPhone, ...viewport });
    const want = device.join("x");
    let got = "";
    for (let i = 0; i < 50 && got !== want; ++i) {
      if (i) await wb.sleep(20);
      got = await s.page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        return Math.round(r.width * devicePixelRatio) + "x" + Math.round(r.height * devicePixelRatio);
      });
    }
    const page = await s.page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      buttons: [...document.querySelectorAll("#touch-keys button")].map((b) => b.getBoundingClientRect())
        .map((r) => ({ left: r.left, right: r.right, height: r.height, bottom: r.bottom + window.scrollY })),
    }));
    const { width, height, deviceScaleFactor } = { ...kPhone, ...viewport };
    const at = width + "x" + height + "@" + deviceScaleFactor;
    expect(got === want, "screen at " + at + ": " + got + " device pixels, want " + want);
    expect(page.scrollWidth <= width, "page at " + at + " is " + page.scrollWidth + " wide");
    expect(page.buttons.every((b) => b.left >= 0 && b.right <= width && b.height >= 40),
           "touch buttons at " + at + ": " + JSON.stringify(page.buttons));
    // A phone on its side: the screen, the field and the buttons within the first screenful.
    if (height < 500 && width < 1000)
      expect(page.buttons.every((b) => b.bottom <= height), "touch buttons below the fold at " + at + ": " +
             JSON.stringify(page.buttons.map((b) => Math.round(b.bottom))));
    // Sharp, as the page shows it: no colour but the emulator's (smoothing would blend them).
    const file = path.join(wb.OUT_DIR, "screen-" + at + ".png");
    const box = await s.page.$eval("#screen", (e) => e.getBoundingClientRect().toJSON());
    await s.page.screenshot({ path: file, clip: { x: box.x, y: box.y, width: box.width, height: box.height } });
    const shown = colours(file);
    const drawn = await s.page.evaluate(async () => {
      const shot = await window.demo.screen();
      const seen = new Set();
      for (let i = 0; i < shot.data.length; i += 4) seen.add((shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2]);
      return seen.size;
    });
    if (shown === null) unchecked = true;
    else expect(shown <= drawn, "the screen at " + at + " shows " + shown + " colours, the emulator draws " + drawn + " (" + file + ")");
  }
  if (unchecked) console.log("NOTE: ImageMagick's convert is missing: the colours of the scaled screen were not checked");
}

// The page on a phone: the screen fits, a tap opens the typing field, text arrives as input
// events only (characters, an input method's composition, pastes), the touch buttons edit it
// without taking the focus from the field, Enter echoes, Esc ends.
async function onPhone(name) {
  const fonts = await wb.loadFonts(name, kBackends[name]);
  const s = await wb.Session.open(kBackends[name], { viewport: kPhone });
  try {
    await s.page.evaluate(() => {
      window.keydowns = 0;
      document.addEventListener("keydown", () => ++window.keydowns, true);
    });
    let shot = await s.waitScreen(fonts, (sc) => sc.rowIs(4, kPrompt), "the prompt");
    await checkFits(s);
    await checkPanelFits(s);

    const cdp = await s.page.createCDPSession();
    const centre = async (selector) => {
      const box = await (await s.page.$(selector)).boundingBox();
      return [box.x + box.width / 2, box.y + box.height / 2];
    };
    const tap = async (...keys) => {
      for (const key of keys) await s.page.touchscreen.tap(...(await centre('#touch-keys [data-key="' + key + '"], #touch-keys [data-text="' + key + '"]')));
      await s.type("");
    };
    const insert = async (...texts) => {
      for (const text of texts) await cdp.send("Input.insertText", { text });
      await s.type("");
    };
    const compose = async (...steps) => {
      for (const text of steps) await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
      await s.type("");
    };
    const paste = async (text) => {
      await pasteInto(s, text, "#typing");
      await s.type("");
    };
    const focused = () => s.page.evaluate(() => document.activeElement && document.activeElement.id);
    // Chromium makes a click of a tap once it has seen the touch end, a moment after it.
    const focusAfterTap = () => s.page.waitForFunction(() => document.activeElement.id === "typing", { timeout: 5000 })
      .then(() => "typing", async () => focused());
    const shows = (row, text, what) => s.waitScreen(fonts, (sc) => sc.rowIs(row, kPrompt + text), what);
    const echoes = (row, line) => s.waitScreen(fonts, (sc) => sc.rowIs(row + 2, line) && sc.rowHas(row + 3, kPrompt),
                                              "the echo " + JSON.stringify(line));

    await s.page.touchscreen.tap(...(await centre("#screen")));
    const tapped = await focusAfterTap();
    expect(tapped === "typing", "a tap on the screen focused " + JSON.stringify(tapped));

    // Letters one at a time, a word an input method composes in steps (only the word it hands
    // over may arrive), a phone's typographic apostrophe, a sign DOS has no code for, a paste.
    await insert("x", "ж");
    await compose("п", "пр", "при");
    await insert("при", "\u2019", "\u20ac");
    const note = await s.page.$eval("#typing-note", (e) => e.textContent);
    expect(note.includes("\u20ac"), "the note on the sign DOS has no code for: " + JSON.stringify(note));
    await paste(" 12 3.5");
    await shows(4, "xжпри' 12 3.5", "the line typed with input events");
    // Every touch button but Esc: Home, Del the x, right, Backspace the ж, Y, overwrite the п
    // with N, End, left, Backspace the point.
    await tap("Home", "Delete", "ArrowRight", "Backspace", "Y", "Insert", "N", "Insert", "End", "ArrowLeft", "Backspace");
    await shows(4, "YNри' 12 35", "the line edited with the touch buttons");
    expect((await focused()) === "typing", "after the touch buttons the focus is on " + (await focused()));
    let before = Date.now();
    await tap("Enter");
    shot = await echoes(4, echo("YNри'", 12, "35.0000"));
    const tapToEcho = shot.seenAt - before;

    // A paste of two lines: each line break is Enter.
    before = Date.now();
    await paste("abc 1 2\r\nдва 3 4\n");
    await echoes(7, echo("abc", 1, "2.0000"));
    shot = await echoes(10, echo("два", 3, "4.0000"));
    const pasteToEchoes = shot.seenAt - before;

    // A button pressed while a word is still being composed: the word goes first.
    await compose("z", "z 5", "z 5 6");
    await tap("Enter");
    await echoes(13, echo("z", 5, "6.0000"));
    expect((await s.page.$eval("#typing", (e) => e.value)) === "", "text stays in the field after it went out");

    // Backspace held down repeats until it is let go, then stops. The screen is read as it goes:
    // let go once four are gone. What is left is the longest start of the line that
    // the row shows (the bar behind it stays lit while keys arrive).
    const full = "abcdefghijklmnop";
    await insert(full);
    await shows(16, full, "the line to delete from");
    const leftOf = (sc) => {
      let n = full.length;
      while (n > 0 && !sc.rowHas(16, kPrompt + full.slice(0, n))) --n;
      return full.slice(0, n);
    };
    await s.page.touchscreen.touchStart(...(await centre('#touch-keys [data-key="Backspace"]')));
    const end = Date.now() + 10000;
    let left = full;
    while (Date.now() < end && left.length > full.length - 4) left = leftOf(await s.screen(fonts));
    await s.page.touchscreen.touchEnd();
    await s.type("");
    await wb.sleep(300);
    left = leftOf(await s.screen(fonts));
    expect(left.length <= full.length - 4, "after Backspace was held and let go the line is:\n" + (await s.screen(fonts)).text());
    await wb.sleep(400);
    expect(leftOf(await s.screen(fonts)) === left, "Backspace went on after it was let go:\n" + (await s.screen(fonts)).text());
    await insert(" 1 2");
    await tap("Enter");
    await echoes(16, echo(left, 1, "2.0000"));

    // A full line and six characters too many in one go, then the Enter button: the refused
    // ones hold nothing up, the bell is shown, the line echoes (with the last line's numbers,
    // as fields left out keep them).
    await s.page.evaluate(() => {
      window.bellsShown = 0;
      document.getElementById("screen").addEventListener("animationstart", () => ++window.bellsShown);
    });
    const fifty = "abcdefghij".repeat(5);
    await insert(fifty + "zzzzzz");
    await tap("Enter");
    await echoes(19, echo(fifty, 1, "2.0000"));
    await s.page.waitForFunction(() => window.bellsShown > 0, { timeout: 3000 }).catch(() => {});
    expect((await s.page.evaluate(() => window.bellsShown)) > 0, "no bell shown for the characters past the full line");

    if (name === "dosbox") {
      // The page down to its last line; the rest of the phone's screen is empty.
      const bottom = await s.page.$eval("main", (e) => e.getBoundingClientRect().bottom);
      await s.page.screenshot({ path: path.join(wb.OUT_DIR, "web-phone.png"),
                                clip: { x: 0, y: 0, width: kPhone.width, height: Math.ceil(bottom) + 12 } });
    }
    // A long paste into the field: its Stop button, tapped, ends it and nothing more arrives;
    // the Esc button in the middle of another goes first and ends the program at once.
    const long = "abcdefghij 1 2\n".repeat(60);
    const pasting = () => s.page.waitForFunction(() => /^Pasting: [1-9]\d* of 900/.test(document.getElementById("paste-progress").textContent));
    await pasteInto(s, long, "#typing");
    await pasting();
    await s.page.tap("#paste-cancel");
    const stopped = await s.page.$eval("#paste-progress", (e) => e.textContent);
    expect(/^Paste cancelled after \d+ of 900/.test(stopped), "after the Stop button: " + stopped);
    await wb.sleep(300);
    const unbarred = async () => (await s.screen(fonts)).text().split("\n").map((row) => row.replace(/[_?]/g, " ").trimEnd()).join("\n");
    const a = await unbarred();
    await wb.sleep(1000);
    expect(a === (await unbarred()), "keys still arrived after the paste was stopped:\n" + a);
    await pasteInto(s, long, "#typing");
    await pasting();
    const escAt = Date.now();
    await s.page.tap('#touch-keys [data-key="Escape"]');
    const code = await s.exitCode();
    const escMidPasteToExitMs = Date.now() - escAt;
    expect(code === 0, "exit code after the Esc button mid-paste: " + code);
    const progress = await s.page.$eval("#paste-progress", (e) => e.textContent);
    expect(/^Paste cancelled/.test(progress), "the paste after the Esc button: " + progress);
    const keydowns = await s.page.evaluate(() => window.keydowns);
    expect(keydowns === 0, "key presses reached the page: " + keydowns);
    expect(s.errors.length === 0, "page errors: " + s.errors.join("; "));
    report({ ["phone_" + name]: { tapEnterToEchoMs: tapToEcho, pasteTwoLinesToEchoesMs: pasteToEchoes, escMidPasteToExitMs } });
  } finally {
    await s.close();
  }
}

// ---- Runs that follow each other, infections, switches, the file's bytes ---------------------

const kAlarm = "Файл C:\\DEMO.EXE заражен вирусом !";
const kQuestion = "Удалять вирус (Y/N, умлч.-Y)? ";
const kAtStart = "Вирус расположен в начале файла. Удаление невозможно.";
const kPressKey = "Нажмите любую клавишу...";
const kVirusRan = "TEST VIRUS (HARMLESS) RAN FIRST";
const kNoCopy = "Копия зараженного файла не сохранена";
const kCopyMeaning = "the copy of the infected file was not saved";

// The program's facts as the page has them (facts.js, made by the build from the program's
// table): each status's line and English sentence.
const kFacts = (() => {
  try {
    const text = fs.readFileSync(path.join(wb.WEB_DIR, "facts.js"), "utf8");
    return JSON.parse(text.slice(text.indexOf("=") + 1).trim().replace(/;$/, ""));
  } catch (error) {
    return { statuses: [] };  // the site is not built: the bench skips before any case needs it
  }
})();
const kEnglish = new Map(kFacts.statuses.map((x) => [x.value, x.english]));
const kStatusLines = new Map(kFacts.statuses.map((x) => [x.value, x.russian]));

const backendIsX = (s) => /emulator=dosbox-x/.test(s.page.url());

// mtools on the floppy's image as the page read it back from the emulator: { files: name to
// bytes, free }.
function mtoolsView(image) {
  const file = path.join(wb.OUT_DIR, "floppy-" + process.pid + ".img");
  fs.writeFileSync(file, image);
  const env = { ...process.env, MTOOLS_SKIP_CHECK: "1", MTOOLSRC: "/dev/null" };
  try {
    const listing = execFileSync("mdir", ["-b", "-i", file, "::/"], { env }).toString();
    const files = {};
    for (const line of listing.split("\n").filter((l) => l.trim())) {
      const name = line.trim().replace(/^::\/+/, "");
      files[name] = execFileSync("mtype", ["-i", file, "::/" + name], { env, maxBuffer: 4 << 20 });
    }
    const free = Number(execFileSync("mdir", ["-i", file, "::/"], { env }).toString()
      .match(/([\d ]+) bytes free/)[1].replace(/ /g, ""));
    return { files, free };
  } finally {
    fs.unlinkSync(file);
  }
}

// After a run on the floppy: the files the page shows are those mtools finds in the image it
// read back, and what DOS itself says of the disk (DIR at the DOS prompt, after the program's
// last write) is what the page shows: the emulator had written everything to the image.
async function floppyAsDosShowsIt(s, label, files) {
  const image = Buffer.from(await s.page.evaluate(() => {
    let t = "";
    for (const b of window.demo.drive.get("FLOPPY.IMG")) t += String.fromCharCode(b);
    return btoa(t);
  }), "base64");
  const seen = mtoolsView(image);
  const names = (o) => Object.keys(o).sort().join(" ");
  expect(names(seen.files) === names(files), label + ": the page shows " + names(files) + ", mtools finds " + names(seen.files));
  for (const [name, bytes] of Object.entries(files))
    expect(seen.files[name].equals(bytes), label + ": " + name + " as the page reads it is not the image's");
  const shownFree = await s.page.evaluate(() => window.demo.diskFree);
  const panelFree = await s.page.$eval("#disk-free", (e) => e.textContent);
  expect(shownFree === seen.free && panelFree === seen.free.toLocaleString("en") + " bytes free",
         label + ": free space shown " + shownFree + " (" + panelFree + "), mtools " + seen.free);
  // A copy of the infected file (larger than the program) cannot fit.
  expect(seen.free < files["DEMO.EXE"].length, label + ": " + seen.free + " bytes free");
  const disks = await s.page.$$eval("#disk option", (o) => o.map((e) => e.value).join(" "));
  expect(disks === (backendIsX(s) ? "C A D" : "C A"), label + ": the disks offered: " + disks);
  // The states these emulators cannot make are named, with the program's own sentences.
  const cannot = await s.page.$eval("#cannot", (e) => e.textContent);
  const backendName = backendIsX(s) ? "DOSBox-X" : "DOSBox";
  expect([-5, -6].every((v) => cannot.includes(kEnglish.get(v).replace(/\.$/, ""))) && cannot.startsWith("Not made on " + backendName + ":") &&
         cannot.includes("read-only DEMO.VIR"), label + ": the line on what cannot be made: " + cannot);
  await s.page.focus("#screen");
  await s.type("dir demo.*{Enter}");
  let out = "";
  for (let i = 0; i < 100 && !/bytes free/i.test(out); ++i) {
    await wb.sleep(100);
    out = (await s.page.evaluate(() => window.demo.stdout)).replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "");
  }
  const size = out.match(/DEMO\s+EXE\s+([\d,.]+)/i);
  const free = out.match(/([\d,.]+) bytes free/i);
  const number = (m) => m && Number(m[1].replace(/[,.]/g, ""));
  expect(number(size) === files["DEMO.EXE"].length && number(free) === seen.free && !/DEMO\s+VIR/i.test(out),
         label + ": DIR at the DOS prompt says:\n" + out);
  // A run typed at the floppy's prompt on drive C: the panel follows it there.
  await s.type("c:{Enter}DEMO.EXE{Enter}");
  await waitState(s, (x) => x.status === 0, label + ": the run typed on drive C");
  await s.page.waitForFunction(() => window.demo.disk === "C" && document.getElementById("disk-name").textContent === "Drive C",
                               { timeout: 10000 }).catch(() => {});
  const shown = await s.page.evaluate(() => [window.demo.disk, document.getElementById("disk-name").textContent]);
  expect(shown[0] === "C" && shown[1] === "Drive C", label + ": after a run typed on drive C the panel shows " + shown);
  await s.type("{Escape}");
  await s.page.waitForFunction(() => /typed at the DOS prompt has ended/.test(document.getElementById("state").textContent),
                               { timeout: 20000 });
}

// The host's test infector on a copy of `file`: the bytes INFECT.EXE must make in the emulator.
function hostInfect(file, how) {
  const tmp = path.join(wb.OUT_DIR, "infect-" + process.pid + ".exe");
  fs.writeFileSync(tmp, file);
  require("child_process").execFileSync(process.env.WEB_INFECT_TOOL, [how.split(" ")[0], tmp, ...how.split(" ").slice(1)]);
  const out = fs.readFileSync(tmp);
  fs.unlinkSync(tmp);
  return out;
}

async function pageState(s) {
  return s.page.evaluate(() => ({
    status: window.demo.status, copyNote: window.demo.copyNote, dialogue: window.demo.dialogue, exitCode: window.demo.exitCode,
    meaning: document.getElementById("meaning").textContent, traps: window.demo.traps.length,
  }));
}
async function waitState(s, predicate, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let state;
  while (Date.now() < end) {
    state = await pageState(s);
    if (predicate(state)) return state;
    await wb.sleep(50);
  }
  // What the visitor would have seen: the page, and where the machine was.
  const png = path.join(wb.OUT_DIR, "timeout-" + process.pid + ".png");
  await s.page.screenshot({ path: png }).catch(() => {});
  const stdout = await s.page.evaluate(() => window.demo.stdout).catch(() => "");
  throw new wb.BenchError("timed out waiting for " + what + ": " + JSON.stringify(state) + " (page in " + png +
                          ")\nthe emulator's standard output ends:\n" + stdout.replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "").slice(-400));
}
// The files of the disk the program ran from, as the page shows them (drive C's, or the
// floppy's read from its image; null for a file that is not there).
async function driveFiles(s) {
  const files = await s.page.evaluate(() => {
    const out = {};
    for (const [name, bytes] of window.demo.diskFiles) {
      let t = "";
      for (const b of bytes) t += String.fromCharCode(b);
      out[name] = btoa(t);
    }
    return out;
  });
  return Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Buffer.from(b, "base64")]));
}
// The offsets the hex panel marks in a file's panel, and what it should mark: each byte of the
// header and the record that differs from the file as built.
async function marked(s, name) {
  return s.page.evaluate((n) => [...document.querySelectorAll('.file[data-name="' + n + '"] mark')]
    .map((m) => Number(m.dataset.offset)), name);
}
function differing(file, built, record) {
  const out = [];
  for (const [from, count] of [[0, 28], [record, 35]])
    for (let i = from; i < from + count; ++i) if (i >= file.length || file[i] !== built[i]) out.push(i);
  return out;
}

// A visitor's run: the controls set as the plan says, then the click.
async function clickRun(s, plan) {
  await s.page.select("#infect", plan.infect || "");
  await s.page.select("#disk", plan.disk || "C");
  for (const sw of ["/NOANTI", "/NOQUERY", "/NOALARM", "/NOCOPY", "/?"]) {
    const box = await s.page.$('#switches input[value="' + sw + '"]');
    const want = (plan.switches || []).includes(sw);
    if ((await box.evaluate((b) => b.checked)) !== want) await box.click();
  }
  await s.page.click("#run-again");
}

// Once the first start's status line is drawn, the error a trap of the emulator throws.
async function trapOnceShown(s, label) {
  await waitState(s, (st) => st.status === 1, label + ": the first start's status line");
  await s.page.evaluate(() => window.dispatchEvent(new ErrorEvent("error", {
    message: "Uncaught RuntimeError: unreachable", error: new WebAssembly.RuntimeError("unreachable") })));
  await waitState(s, (st) => st.traps === 1 && st.status === null, label + ": the restart");
  const line = await s.page.$eval("#state", (e) => e.textContent);
  expect(/internal error/.test(line), label + ": the state line after the trap: " + line);
}

// Rows of text mode that must stand one below the other somewhere on the screen.
function rowsAt(shot, texts) {
  for (let r = 1; r + texts.length - 1 <= 25; ++r)
    if (texts.every((t, i) => shot.rowHas(r + i, t, false))) return r;
  return 0;
}

// The steps of a case: how the run starts (load, run, reset), what waits on the screen and the
// keys that answer it, the status its line must read as, and the files it must leave.
const kRunCases = {
  runs: [
    { start: "load", status: 1, files: (c) => c.onlyRecord("DEMO.EXE") && c.none("DEMO.VIR") },
    { start: { }, status: 0, timedStatus: "clickToStatusMs", files: (c) => c.same("DEMO.EXE", c.installed) },
    { start: "reset", status: 1, files: (c) => c.onlyRecord("DEMO.EXE") },
  ],
  cure: [
    { start: "load", status: 1 },
    { start: { infect: "append" }, dialogues: [{ name: "question", screen: [kVirusRan, kAlarm, kQuestion], keys: "y{Enter}" }],
      timed: "clickToAlarmMs", status: -1, screenshot: { file: "web-cure.png", when: () => !!document.querySelector('.file[data-name="DEMO.VIR"]') },
      files: (c) => c.same("DEMO.EXE", c.installed) && c.same("DEMO.VIR", c.infected("append")) },
    { start: {}, status: 0, files: (c) => c.same("DEMO.EXE", c.installed) },
  ],
  decline: [
    { start: "load", status: 1 },
    { start: { infect: "append" }, dialogues: [{ name: "question", screen: [kAlarm, kQuestion], keys: "n{Enter}" }], status: -8,
      files: (c) => c.same("DEMO.EXE", c.infected("append")) && c.none("DEMO.VIR") },
  ],
  at_start: [
    { start: "load", status: 1 },
    { start: { infect: "word e_ip" }, dialogues: [{ name: "question", screen: [kAlarm, kQuestion], keys: "y{Enter}" },
                                                 { name: "at-start", screen: [kAtStart, kPressKey], keys: " " }], status: -4,
      files: (c) => c.same("DEMO.EXE", c.infected("word e_ip")) && c.same("DEMO.VIR", c.infected("word e_ip")) },
  ],
  // The record damaged inside the emulator, as the infections are made: nothing to cure, the
  // file left as it is.
  damaged: [
    { start: "load", status: 1 },
    { start: { infect: "record" }, status: -9,
      files: (c) => c.same("DEMO.EXE", c.infected("record")) && c.none("DEMO.VIR") },
  ],
  // A trap of the emulator, as the page sees one (an uncaught RuntimeError): the page says so
  // and starts the emulator again on the files the run began with.
  trap: [
    { start: "trap", status: 1, files: (c) => c.onlyRecord("DEMO.EXE") && c.none("DEMO.VIR") },
    { start: {}, status: 0, files: (c) => c.same("DEMO.EXE", c.installed) },
  ],
  // The full floppy in A:, on which the copy of an infected DEMO.EXE cannot fit: its own first
  // start, then the automatic repair without the copy, then clean; drive C keeps its own state.
  floppy: [
    { start: "load", status: 1 },
    { start: { disk: "A" }, status: 1, timedStatus: "firstOnFloppyClickToStatusMs",
      files: (c) => c.onlyRecord("DEMO.EXE") && c.same("CGA.BGI", wb.built("CGA.BGI")) && c.none("DEMO.VIR") },
    { start: { disk: "A", infect: "append", switches: ["/NOQUERY"] }, status: -2, copyNote: "not-saved",
      // Once the panel shows the repaired file, read back when the status line was drawn.
      screenshot: { file: "web-floppy.png", when: () => window.demo.disk === "A" &&
                    window.demo.diskFiles.get("DEMO.EXE").length === window.demo.asBuilt.get("DEMO.EXE").length },
      after: floppyAsDosShowsIt,
      files: (c) => c.same("DEMO.EXE", c.installed) && c.none("DEMO.VIR") && c.none("DEMO.$$$") },
    { start: { disk: "A" }, status: 0, timedStatus: "onFloppyClickToStatusMs",
      files: (c) => c.same("DEMO.EXE", c.installed) && c.none("DEMO.VIR") },
    { start: {}, status: 0, timedStatus: "onCWithTheFloppyClickToStatusMs", files: (c) => c.onlyRecord("DEMO.EXE") && c.none("DEMO.VIR") },
  ],
  // DOSBox-X's read-only drive D: (drive C's folder mounted with -ro): the record cannot be
  // written, at a first start and at the next; an infected file cannot be repaired, nor its copy
  // saved; drive C then cures it with the copy.
  read_only: [
    { start: "load", status: 1 },
    { start: "reset", disk: "D", status: -5, files: (c) => c.same("DEMO.EXE", wb.built("DEMO.EXE")) && c.none("DEMO.VIR") },
    { start: { disk: "D" }, status: -5, files: (c) => c.same("DEMO.EXE", wb.built("DEMO.EXE")) },
    { start: {}, status: 1, files: (c) => c.onlyRecord("DEMO.EXE") },
    { start: { disk: "D", infect: "append", switches: ["/NOQUERY"] }, status: -6, copyNote: "not-saved",
      screenshot: { file: "web-read-only.png", backend: "dosboxx_cga", when: () => window.demo.disk === "D" },
      files: (c) => c.same("DEMO.EXE", c.infected("append")) && c.none("DEMO.VIR") && c.none("DEMO.$$$") },
    { start: { switches: ["/NOQUERY"] }, status: -2,
      files: (c) => c.same("DEMO.EXE", c.installed) && c.same("DEMO.VIR", c.before) },
  ],
  switches: [
    { start: "load", status: 1 },
    { start: { infect: "append", switches: ["/NOANTI"] }, status: -3,
      files: (c) => c.same("DEMO.EXE", c.infected("append")) },
    { start: { switches: ["/NOQUERY"] }, status: -2,
      files: (c) => c.same("DEMO.EXE", c.installed) && c.same("DEMO.VIR", c.before) },
    { start: "reset", status: 1 },
    { start: { infect: "word e_csum", switches: ["/NOQUERY"] },
      dialogues: [{ name: "at-start", screen: [kAlarm, kAtStart, kPressKey], keys: " " }], status: -4,
      files: (c) => c.same("DEMO.EXE", c.infected("word e_csum")) && c.same("DEMO.VIR", c.infected("word e_csum")) },
    { start: "reset", status: 1 },
    { start: { infect: "append", switches: ["/NOALARM", "/NOCOPY"] }, status: -2,
      files: (c) => c.same("DEMO.EXE", c.installed) && c.none("DEMO.VIR") },
    { start: { infect: "tail 3000" }, status: 0, files: (c) => c.same("DEMO.EXE", c.infected("tail 3000")) },
    { start: { switches: ["/?"] }, status: null, files: (c) => c.same("DEMO.EXE", c.before) },
  ],
};

// The cases that only some backends can show.
const kRunCaseBackends = { read_only: ["dosboxx_cga"] };

async function runCase(caseName, backend) {
  const query = kBackends[backend];
  if (caseName === "floppy" && !fs.existsSync(path.join(wb.WEB_DIR, "FLOPPY.IMG")))
    wb.skip("the site has no FLOPPY.IMG (the build makes it with mtools, Debian package mtools)");
  const fonts = await wb.loadFonts(backend, query);
  const s = await wb.Session.open(query);
  const figures = {};
  try {
    const built = wb.built("DEMO.EXE");
    const record = await s.page.evaluate(() => window.demo.recordOffset);
    let installed = null;
    let before = null;  // DEMO.EXE as the run started with it
    let files = await driveFiles(s);
    for (const [n, step] of kRunCases[caseName].entries()) {
      const label = caseName + " step " + (n + 1);
      before = files["DEMO.EXE"];
      const clicked = Date.now();
      if (step.start === "reset") {
        await s.page.select("#disk", step.disk || "C");
        await s.page.click("#reset");
      }
      else if (step.start === "trap") await trapOnceShown(s, label);
      else if (step.start !== "load") await clickRun(s, step.start);
      if (step.start !== "load") await waitState(s, (st) => st.exitCode === null, label + ": the next run");
      for (const d of step.dialogues || []) {
        await waitState(s, (st) => st.dialogue === d.name, label + ": " + d.name);
        const shot = await s.waitScreen(fonts, (sc) => rowsAt(sc, d.screen) > 0, label + ": the texts in text mode");
        if (step.timed && !figures[step.timed]) figures[step.timed] = shot.seenAt - clicked;
        const st = await pageState(s);
        expect(/^The alarm|^"The virus sits/.test(st.meaning), label + ": the sentence under the screen: " + st.meaning);
        await s.type(d.keys);
      }
      if (step.status !== null) {
        const st = await waitState(s, (x) => x.status !== null, label + ": the status line");
        if (step.timedStatus) figures[step.timedStatus] = Date.now() - clicked;
        expect(st.status === step.status, label + ": status line read as " + st.status + ", not " + step.status);
        expect(st.meaning.startsWith("The status line: " + kEnglish.get(step.status)), label + ": the sentence: " + st.meaning);
        expect(st.copyNote === (step.copyNote || null), label + ": the line about the copy read as " + st.copyNote);
        // The line about the copy stands above the status line.
        const top = step.copyNote ? 1 : 0;
        if (step.copyNote) expect(st.meaning.includes(kCopyMeaning), label + ": the sentence on the copy: " + st.meaning);
        await s.waitScreen(fonts, (sc) => (!top || sc.rowIs(1, kNoCopy)) && sc.rowIs(1 + top, kStatusLines.get(step.status)) &&
                           sc.rowIs(2 + top, kSeparator) && sc.rowIs(4 + top, kPrompt), label + ": the prompt");
        if (step.screenshot && backend === (step.screenshot.backend || "dosbox")) {
          await s.page.waitForFunction(step.screenshot.when, { timeout: 10000 });
          await s.page.setViewport({ width: 1340, height: 1640 });
          await wb.sleep(300);
          await s.screenshotPage(path.join(wb.OUT_DIR, step.screenshot.file));
        }
        await s.type("{Escape}");
      }
      const code = await s.exitCode(60000);
      if (code === null) await waitState(s, (st) => st.exitCode !== null, label + ": the exit code");
      expect(code === 0, label + ": exit code " + code);
      files = await driveFiles(s);
      if (step.status === 1) installed = files["DEMO.EXE"];  // each first start masks anew
      const c = {
        installed, before,
        infected: (how) => hostInfect(before, how),
        same: (name, want) => {
          expect(files[name] && files[name].equals(want), label + ": " + name + " is not the file expected (" +
                 (files[name] ? files[name].length : "none") + " bytes, expected " + want.length + ")");
          return true;
        },
        none: (name) => { expect(!files[name], label + ": " + name + " is on drive C"); return true; },
        onlyRecord: (name) => {
          const f = files[name];
          expect(f.length === built.length, label + ": " + name + " is " + f.length + " bytes");
          expect(recordOffset(built, f) === record, label + ": the page's record offset " + record);
          for (let i = 0; i < f.length; ++i)
            expect(f[i] === built[i] || (i >= record && i < record + 35), label + ": byte " + i + " changed outside the record");
          return true;
        },
      };
      if (step.files) step.files(c);
      // The hex panel marks exactly the bytes of the header and the record that differ.
      for (const name of ["DEMO.EXE", "DEMO.VIR"]) {
        const want = files[name] ? differing(files[name], built, record) : [];
        const got = await marked(s, name);
        expect(JSON.stringify(got) === JSON.stringify(want), label + ": " + name + " marked " + got + ", differing " + want);
      }
      if (step.after) await step.after(s, label, files);
    }
    const errors = await unhandledErrors(s);
    expect(errors.length === 0, "page errors: " + errors.join("; "));
    if (Object.keys(figures).length) report({ [caseName + "_" + backend]: figures });
  } finally {
    await s.close();
  }
}

// The emulator's text font shows CP866 when the page loads it: the Cyrillic letters that share
// their shape with a Latin one are drawn as that Latin letter, give or take a serif (CP437 has
// accented letters and box lines there: all but one twin differ in 36 or more of 128 pixels,
// none is identical), and every Cyrillic letter has a glyph of its own.
async function textFont(backend) {
  const fonts = await wb.loadFonts(backend, kBackends[backend]);
  const twins = "АAВBЕEКKМMНHОOРPСCТTХXаaеeоoрpсcхxуy";
  const far = [];
  let identical = 0;
  for (let i = 0; i < twins.length; i += 2) {
    const a = fonts.text[wb.cp866Bytes(twins[i])[0]], b = fonts.text[lat1(twins[i + 1])];
    let differ = 0;
    for (let k = 0; k < a.length; ++k) if (a[k] !== b[k]) ++differ;
    if (differ > a.length / 16) far.push(twins[i] + " (" + differ + " pixels)");
    if (differ === 0) ++identical;
  }
  expect(far.length === 0, "Cyrillic letters unlike their Latin twins in text mode: " + far.join(", "));
  expect(identical >= twins.length / 4, "Cyrillic letters drawn exactly as their Latin twins: " + identical);
  const letters = [];
  for (let c = 0x80; c <= 0xaf; ++c) letters.push(c);
  for (let c = 0xe0; c <= 0xf1; ++c) letters.push(c);
  const shapes = new Set(letters.map((c) => fonts.text[c]));
  expect(shapes.size === letters.length, "Cyrillic letters share glyphs: " + (letters.length - shapes.size));
}
const lat1 = (ch) => ch.charCodeAt(0);

// index.html opened as a file: the browser loads no module from file://, and the page says to
// serve the folder, naming the command, instead of "Loading" for ever.
async function fromFile() {
  const browser = await wb.launch();
  try {
    const page = await browser.newPage();
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(url.pathToFileURL(path.join(wb.WEB_DIR, "index.html")).href);
    await page.waitForFunction(() => /opened as a file/.test(document.getElementById("state").textContent), { timeout: 10000 })
      .catch(() => {});
    const said = await page.$eval("#state", (e) => e.textContent);
    expect(/python3 -m http\.server -b 127\.0\.0\.1 8000.*http:\/\/127\.0\.0\.1:8000\//.test(said), "the line from a file: " + said);
    const elsewhere = requests.filter((u) => !u.startsWith("file://") && !u.startsWith("data:"));
    expect(elsewhere.length === 0, "requests from the file's page: " + elsewhere.join(" "));
  } finally {
    await browser.close();
  }
}

wb.main({
  calibrate_dosbox: () => wb.calibrateInto("dosbox", kBackends.dosbox),
  calibrate_dosboxx_cga: () => wb.calibrateInto("dosboxx_cga", kBackends.dosboxx_cga),
  first_start_dosbox: () => firstStart("dosbox"),
  first_start_dosboxx_cga: () => firstStart("dosboxx_cga"),
  cpu_8086: () => onCpu("8086"),
  cpu_286: () => onCpu("286"),
  cpu_386: () => onCpu("386"),
  phone_dosbox: () => onPhone("dosbox"),
  phone_dosboxx_cga: () => onPhone("dosboxx_cga"),
  text_font_dosbox: () => textFont("dosbox"),
  from_file: fromFile,
  ...Object.fromEntries(Object.keys(kBackends).flatMap((b) => [
    ["responsive_" + b, () => responsive(b)], ["responsive_phone_" + b, () => responsive(b, { phone: true })], ["paste_" + b, () => pastes(b)],
    ["keyboard_" + b, () => keyboardControls(b)], ["typed_run_" + b, () => typedRun(b)],
    ["mirror_" + b, () => mirrorCase(b)], ["loading_" + b, () => loadingLine(b)]])),
  full_line_dosbox: () => fullLine("dosbox"),
  full_line_dosboxx_cga: () => fullLine("dosboxx_cga"),
  ...Object.fromEntries(Object.keys(kRunCases).flatMap((c) => (kRunCaseBackends[c] || Object.keys(kBackends)).map((b) =>
    [c + "_" + b, () => runCase(c, b)]))),
});
