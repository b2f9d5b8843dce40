// Starts DEMO.EXE in the emulator, draws its screen on the page and hands it the keyboard.
//
// Options in the address (all optional, each checked against a fixed list):
//   emulator=dosbox|dosbox-x   machine=cga|ega|vgaonly|svga_s3   cputype=8086|286|386|486|pentium
//   run=NAME.EXE               another program of this folder instead of DEMO.EXE (tools only)
// The test hook `window.demo` is described in README.md.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  function option(name, allowed, fallback) {
    const value = (params.get(name) || "").toLowerCase();
    return allowed.includes(value) ? value : fallback;
  }
  const emulator = option("emulator", ["dosbox", "dosbox-x"], "dosbox");
  const machine = option("machine", ["cga", "ega", "vgaonly", "svga_s3"],
                         emulator === "dosbox-x" ? "cga" : "svga_s3");
  const cputype = option("cputype", ["8086", "286", "386", "486", "pentium"], "");
  const program = (params.get("run") || "DEMO.EXE").toUpperCase();
  if (!/^[A-Z0-9_]{1,8}\.EXE$/.test(program)) throw new Error("bad program name " + program);
  const files = ["DEMO.EXE", "CGA.BGI"];
  if (!files.includes(program)) files.push(program);

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const state = document.getElementById("state");

  // ---- The machine --------------------------------------------------------------------------

  // The exit code reaches us as a line on standard output. DOS keeps it only for IF ERRORLEVEL,
  // which tests "at least" and, in these shells, only the low 8 bits of its number: the tens
  // are found first, then the last digit, each test overriding the one before. (An autoexec of
  // a few hundred lines stops the emulator.)
  // The line also stays on the DOS screen, so it is worded for the person at the page.
  const kExitMark = program + " ended with exit code ";
  function exitCodeBatch() {
    const lines = ["set D=", "set U=0"];
    for (let d = 1; d <= 25; ++d) lines.push("if errorlevel " + 10 * d + " set D=" + d);
    for (let u = 1; u <= 9; ++u) {
      const test = "if errorlevel %D%" + u + " set U=" + u;
      lines.push(u <= 5 ? test : 'if not "%D%"=="25" ' + test);
    }
    lines.push("echo " + kExitMark + "%D%%U%", "set D=", "set U=");
    return lines.join("\n");
  }

  function configuration() {
    const cpu = ["[cpu]", "cycles=max"];
    // The older CPU types exist only on the interpreting core.
    if (cputype) cpu.push("core=normal", "cputype=" + cputype);
    return [
      "[sdl]", "autolock=false",
      "[dosbox]", "machine=" + machine,
      ...cpu,
      "[mixer]", "nosound=true",
      "[speaker]", "pcspeaker=false",
      "[sblaster]", "sbtype=none",
      "[gus]", "gus=false",
      "[dos]", "keyboardlayout=none",
      "[autoexec]",
      "@echo off",
      "mount c .",
      "c:",
      "cls",
      program,
      exitCodeBatch(),
      "echo on",
      "",
    ].join("\n");
  }

  async function fetchFile(name) {
    const response = await fetch(name, { cache: "no-store" });
    if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
    return { path: name, contents: new Uint8Array(await response.arrayBuffer()) };
  }

  let ci = null;
  let resolveReady, rejectReady, resolveExit;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  const exited = new Promise((resolve) => { resolveExit = resolve; });
  ready.catch(() => {});

  let stdoutTail = "";
  function onStdout(text) {
    stdoutTail = (stdoutTail + text).slice(-200);
    const at = stdoutTail.lastIndexOf(kExitMark);
    const found = at >= 0 && stdoutTail.slice(at + kExitMark.length).match(/^(\d+)\r?\n/);
    if (found && hook.exitCode === null) {
      hook.exitCode = Number(found[1]);
      state.textContent = program + " ended with exit code " + hook.exitCode +
        ". The DOS prompt is yours; reload the page to start again from the files as built.";
      resolveExit(hook.exitCode);
    }
  }

  // ---- The screen ---------------------------------------------------------------------------

  let image = null;
  // Whole CSS pixels per pixel where they fit; otherwise (a phone held upright) the largest size
  // that fits, in whole device pixels, drawn without smoothing so that it stays sharp. A window
  // that is only too short scrolls instead, where shrinking would leave fewer device pixels than
  // the emulator has and drop columns of them.
  function fitScreen() {
    if (!image) return;
    // 640x200 has its rows shown twice, as a monitor of the time showed them.
    const rowScale = image.height <= 240 ? 2 : 1;
    const widthFit = ((document.documentElement.clientWidth || window.innerWidth) - 24) / image.width;
    let fit = Math.min(widthFit, (window.innerHeight - 140) / (image.height * rowScale));
    const dpr = window.devicePixelRatio || 1;
    if (fit < 1 && fit * dpr < 1 && widthFit >= 1) fit = 1;
    const cssWidth = fit >= 1 ? image.width * Math.floor(fit)
                              : Math.max(1, Math.floor(image.width * fit * dpr)) / dpr;
    canvas.style.width = cssWidth + "px";
    canvas.style.height = Math.round(cssWidth * image.height * rowScale / image.width * dpr) / dpr + "px";
  }
  function onFrameSize(width, height) {
    if (!(width > 0 && height > 0)) return;
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
    fitScreen();
  }
  function onFrame(rgb, rgba) {
    if (!image) return;
    const source = rgb || rgba;
    const step = rgb ? 3 : 4;
    const target = image.data;
    for (let s = 0, t = 0; t < target.length; s += step, t += 4) {
      target[t] = source[s];
      target[t + 1] = source[s + 1];
      target[t + 2] = source[s + 2];
      target[t + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }
  window.addEventListener("resize", fitScreen);

  // ---- The keyboard -------------------------------------------------------------------------
  // Key codes are those of GLFW, which the emulator takes.
  const K = { shift: 340, ctrl: 341, alt: 342, kp0: 320 };
  const kSpecial = {
    Escape: 256, Enter: 257, NumpadEnter: 257, Tab: 258, Backspace: 259, Insert: 260,
    Delete: 261, ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266,
    PageDown: 267, Home: 268, End: 269,
    F1: 290, F2: 291, F3: 292, F4: 293, F5: 294, F6: 295, F7: 296, F8: 297, F9: 298, F10: 299,
    F11: 300, F12: 301,
  };
  // Printable ASCII as the US keyboard gives it: the key, and whether Shift is held.
  const kAscii = new Map();
  (function () {
    const plain = "`1234567890-=[]\\;',./";
    const shifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (let i = 0; i < plain.length; ++i) {
      const key = plain.charCodeAt(i) === 0x60 ? 96 : plain.charCodeAt(i);
      kAscii.set(plain[i], [key, false]);
      kAscii.set(shifted[i], [key, true]);
    }
    for (let c = 0; c < 26; ++c) {
      kAscii.set(String.fromCharCode(97 + c), [65 + c, false]);
      kAscii.set(String.fromCharCode(65 + c), [65 + c, true]);
    }
    kAscii.set(" ", [32, false]);
  })();
  // The letters of CP866 above 127 that a keyboard types, by Unicode code point.
  function cp866(ch) {
    const u = ch.codePointAt(0);
    if (u >= 0x410 && u <= 0x43f) return u - 0x410 + 0x80;
    if (u >= 0x440 && u <= 0x44f) return u - 0x440 + 0xe0;
    const rest = { 0x401: 0xf0, 0x451: 0xf1, 0x404: 0xf2, 0x454: 0xf3, 0x407: 0xf4, 0x457: 0xf5,
                   0x40e: 0xf6, 0x45e: 0xf7, 0xb0: 0xf8, 0x2219: 0xf9, 0xb7: 0xfa, 0x221a: 0xfb,
                   0x2116: 0xfc, 0xa4: 0xfd, 0x25a0: 0xfe };
    return rest[u] || 0;
  }

  // Key events go out one at a time with a pause between them, so that the emulated keyboard
  // sees every press and release as its own event.
  const kKeyGapMs = 12;
  const queue = [];
  let pumping = false;
  function pump() {
    if (queue.length === 0 || !ci) { pumping = false; return; }
    pumping = true;
    const [code, down] = queue.shift();
    ci.sendKeyEvent(code, down);
    setTimeout(pump, kKeyGapMs);
  }
  function send(events) {
    queue.push(...events);
    if (!pumping) pump();
  }
  function press(code, modifiers) {
    const events = [];
    for (const m of modifiers) events.push([m, true]);
    events.push([code, true], [code, false]);
    for (const m of modifiers.slice().reverse()) events.push([m, false]);
    return events;
  }
  // DOS's BIOS builds any code from Alt and its decimal digits on the keypad.
  function altDigits(code) {
    const events = [[K.alt, true]];
    for (const digit of String(code)) events.push(...press(K.kp0 + Number(digit), []));
    events.push([K.alt, false]);
    return events;
  }
  // Events for one character typed on the page, or null if DOS has no code for it.
  function charEvents(ch) {
    const ascii = kAscii.get(ch);
    if (ascii) return press(ascii[0], ascii[1] ? [K.shift] : []);
    const code = cp866(ch);
    return code ? altDigits(code) : null;
  }

  // The key's meaning, not its place: a keypad key is an editing key or a digit as NumLock says,
  // which only event.key tells (event.code stays Numpad4 either way).
  function specialKey(event) {
    if (kSpecial[event.key] !== undefined) return kSpecial[event.key];
    return [...event.key].length === 1 ? undefined : kSpecial[event.code];
  }

  function onKeyDown(event) {
    // A key that an input method takes for its text reaches the program as that text, once
    // composed (web/touch.js), not as itself.
    if (!ci || event.metaKey || event.isComposing || event.keyCode === 229) return;
    const mods = [];
    // AltGr types a character of the layout (some systems report it as Ctrl and Alt).
    const altGr = event.getModifierState && event.getModifierState("AltGraph");
    if (event.ctrlKey && !altGr) mods.push(K.ctrl);
    if (event.altKey && !altGr) mods.push(K.alt);
    let events = null;
    const special = specialKey(event);
    if (special !== undefined) {
      if (event.shiftKey) mods.unshift(K.shift);
      events = press(special, mods);
    } else if (event.key.length <= 2 && [...event.key].length === 1) {
      if (mods.length === 0) {
        events = charEvents(event.key);
      } else if (/^Key[A-Z]$/.test(event.code)) {
        // Ctrl or Alt with a letter: the letter's own key, whatever the layout.
        events = press(event.code.charCodeAt(3), mods);
      }
    }
    if (events) {
      event.preventDefault();
      send(events);
    }
  }
  document.addEventListener("keydown", onKeyDown);

  // Typing for tools: a string of characters and names of keys in braces, e.g. "abc{Enter}".
  function type(text) {
    const parts = text.match(/\{[A-Za-z0-9]+\}|./gsu) || [];
    for (const part of parts) {
      let events;
      if (part.length > 1 && part[0] === "{") {
        const name = part.slice(1, -1);
        if (kSpecial[name] === undefined) throw new Error("no key " + name);
        events = press(kSpecial[name], []);
      } else {
        events = charEvents(part);
        if (!events) throw new Error("no DOS code for " + JSON.stringify(part));
      }
      send(events);
    }
    return new Promise((resolve) => {
      const check = () => (queue.length === 0 && !pumping ? resolve() : setTimeout(check, 5));
      check();
    });
  }

  // Text typed other than key by key (web/touch.js): a line break is Enter, a tab is Tab.
  // Returns the characters that DOS has no code for, which are left out.
  function typeText(text) {
    let left = "";
    for (const ch of text.replace(/\r\n?/g, "\n")) {
      const events = ch === "\n" ? press(kSpecial.Enter, []) : ch === "\t" ? press(kSpecial.Tab, []) : charEvents(ch);
      if (events && ci) send(events);
      else left += ch;
    }
    return left;
  }
  function pressKey(name) {
    if (kSpecial[name] === undefined) throw new Error("no key " + name);
    if (ci) send(press(kSpecial[name], []));
  }

  // ---- The hook for tools -------------------------------------------------------------------

  const hook = {
    emulator, machine, cputype: cputype || null, program,
    versions: { emulators: null },
    ready,          // resolves once the emulator runs
    exited,         // resolves with the exit code
    exitCode: null, // the exit code, once DOS has it
    // The screen as RGBA pixels: { width, height, data }.
    async screen() {
      const shot = await ci.screenshot();
      return { width: shot.width, height: shot.height, data: shot.data };
    },
    // A file of drive C as the emulator holds it now.
    readFile(name) { return ci.fsReadFile(name); },
    type,
    // The keyboard path for the page's other ways of typing (web/touch.js).
    keys: { press: pressKey, text: typeText },
    // The end of what the emulator wrote to standard output (ASCII only).
    get stdout() { return stdoutTail; },
    timings: { start: performance.now(), ready: null },
  };
  window.demo = hook;

  async function start() {
    const emu = window.emulators;
    // Everything the emulator loads comes from this folder; its default is another host.
    emu.pathPrefix = new URL(".", location.href).href;
    hook.versions.emulators = emu.version || null;
    state.textContent = "Loading " + (emulator === "dosbox-x" ? "DOSBox-X" : "DOSBox") + "…";
    const init = [configuration(), ...(await Promise.all(files.map(fetchFile)))];
    ci = await (emulator === "dosbox-x" ? emu.dosboxXWorker(init) : emu.dosboxWorker(init));
    const events = ci.events();
    events.onFrameSize(onFrameSize);
    events.onFrame(onFrame);
    events.onStdout(onStdout);
    onFrameSize(ci.width(), ci.height());
    hook.timings.ready = performance.now();
    state.textContent = "Running " + program + " (click the screen if keys do not arrive).";
    canvas.focus();
    resolveReady();
  }
  start().catch((error) => {
    state.textContent = "The emulator did not start: " + error.message;
    rejectReady(error);
  });
})();
