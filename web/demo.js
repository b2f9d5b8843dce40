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

  // What a run does before and with the program: the infector's command (tools/infect_dos.cpp,
  // run at the DOS prompt as a user would) and the program's switches, each from a fixed list.
  const kTool = "TOOLS/INFECT.EXE";
  const kInfections = ["append", "word e_ip", "word e_csum", "tail 3000"];
  const kSwitches = ["/NOANTI", "/NOQUERY", "/NOALARM", "/NOCOPY", "/?"];
  function checkedPlan(plan) {
    const infect = plan && kInfections.includes(plan.infect) ? plan.infect : "";
    const switches = ((plan && plan.switches) || []).filter((s) => kSwitches.includes(s));
    return { infect, switches };
  }

  // INFECT.EXE MODE FILE [ARGUMENT], e.g. "word e_ip" on DEMO.EXE.
  function infectCommand(how) {
    const [mode, ...rest] = how.split(" ");
    return [kTool.replace("/", "\\"), mode, "DEMO.EXE", ...rest].join(" ");
  }

  function configuration(plan) {
    const cpu = ["[cpu]", "cycles=max"];
    // The older CPU types exist only on the interpreting core.
    if (cputype) cpu.push("core=normal", "cputype=" + cputype);
    const command = [program, ...plan.switches].join(" ");
    // The commands of a run are shown at the prompt, so that the visitor sees what was typed.
    const shown = (line) => (program === "DEMO.EXE" ? ["@echo on", line, "@echo off"] : [line]);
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
      // The Russian screen font for text mode (code page 866) and no keyboard layout: keys
      // arrive as the US layout sends them, which is what the page's keyboard path sends.
      // DOSBox-X's CGA never returns from a code page change (keyb, chcp), as a CGA's font is
      // in its ROM: there the text-mode Russian stays in the emulator's CP437 font.
      ...(emulator === "dosbox" ? ["keyb none 866 >NUL"] : []),
      // DOSBox-X's WebAssembly build traps now and then ("unreachable") when its shell's CLS
      // clears the screen right after the mount (19 of 750 loads with it, none of 400 without):
      // there its welcome text is scrolled away instead.
      ...(emulator === "dosbox" ? ["cls"] : Array(25).fill("echo.")),
      ...(plan.infect ? shown(infectCommand(plan.infect)) : []),
      ...shown(command),
      exitCodeBatch(),
      "echo on",
      "",
    ].join("\n");
  }

  async function fetchFile(name) {
    const response = await fetch(name, { cache: "no-store" });
    if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // ---- Drive C and the runs -----------------------------------------------------------------
  // Drive C is kept between runs, as a PC keeps its disk: each run starts a fresh emulator on the
  // files the last one left (read back from it when it is stopped). Its files by path.

  let asBuilt = null;  // Map: the files as this folder serves them
  let drive = null;    // Map: drive C as the last run left it
  let ci = null;       // the running emulator
  let run = null;      // the current run: its plan, promises, exit code, what it showed
  let stdoutTail = "";
  const listeners = {};
  function emit(name, value) {
    for (const fn of listeners[name] || []) {
      try { fn(value); } catch (error) { console.error(error); }
    }
  }

  async function fetchDrive() {
    const names = ["DEMO.EXE", "CGA.BGI"];
    if (!names.includes(program)) names.push(program);
    const files = new Map();
    for (const name of names) files.set(name, await fetchFile(name));
    if (program === "DEMO.EXE") files.set(kTool, await fetchFile("INFECT.EXE"));
    return files;
  }

  // Every file of an emulator's drive C, one read at a time (each emulator takes one at a time).
  // An emulator stopped or dead in the middle of a read never answers it: the read gives up, so
  // that the next one, of the next emulator, is not held up behind it.
  const readings = new WeakMap();
  function readDrive(from) {
    const next = (readings.get(from) || Promise.resolve()).then(() => withTimeout(readDriveNow(from), 10000));
    readings.set(from, next.catch(() => {}));
    return next;
  }
  async function readDriveNow(from) {
    const files = new Map();
    const walk = async (node, prefix) => {
      for (const child of node.nodes || []) {
        const name = prefix + child.name;
        if (name === ".jsdos") continue;  // the emulator's own configuration
        if (child.nodes) await walk(child, name + "/");
        else files.set(name, await from.fsReadFile(name));
      }
    };
    await walk(await from.fsTree(), "");
    return files;
  }

  const withTimeout = (promise, ms) =>
    Promise.race([promise, new Promise((resolve, reject) => setTimeout(() => reject(new Error("timed out")), ms))]);

  // Stops the running emulator; drive C keeps what it holds now (unless it has died).
  async function stopRun() {
    const old = ci;
    const oldRun = run;
    ci = null;
    queue.length = 0;
    if (!old) return;
    if (!oldRun.trapped) {
      try {
        drive = await withTimeout(readDrive(old), 10000);
      } catch (error) {
        console.error("drive C could not be read back: " + error.message);
      }
    }
    await withTimeout(old.exit(), 3000).catch(() => {});
  }

  function newRun(plan, restarts) {
    let resolveReady, rejectReady, resolveExit;
    const r = {
      plan, restarts, startDrive: drive, exitCode: null, status: null, dialogue: null,
      trapped: false, text: "", statusPending: false,
      ready: new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; }),
      exited: new Promise((resolve) => { resolveExit = resolve; }),
    };
    r.resolveReady = resolveReady;
    r.rejectReady = rejectReady;
    r.resolveExit = resolveExit;
    r.ready.catch(() => {});
    return r;
  }

  const backendName = emulator === "dosbox-x" ? "DOSBox-X" : "DOSBox";

  // Starts a run: the plan's commands on drive C as it is now.
  async function startRun(plan, restarts = 0) {
    const r = newRun(checkedPlan(plan), restarts);
    run = r;
    emit("run-start", r);
    state.textContent = restarts ? "The emulator stopped with an internal error (" + hook.traps[hook.traps.length - 1].message +
      "); starting it again on the same files…" : "Loading " + backendName + "…";
    const init = [configuration(r.plan)];
    for (const [name, contents] of drive) init.push({ path: name, contents: contents.slice() });
    const emu = window.emulators;
    let started;
    try {
      started = await (emulator === "dosbox-x" ? emu.dosboxXWorker(init) : emu.dosboxWorker(init));
    } catch (error) {
      if (run === r) state.textContent = "The emulator did not start: " + error.message;
      r.rejectReady(error);
      return r.ready;
    }
    if (run !== r) {  // superseded while it started
      started.exit().catch(() => {});
      return r.ready;
    }
    ci = started;
    const events = ci.events();
    events.onFrameSize((w, h) => { if (run === r) onFrameSize(w, h); });
    events.onFrame((rgb, rgba) => { if (run === r) { onFrame(rgb, rgba); watchStatus(r); } });
    events.onStdout((text) => { if (run === r) onStdout(r, text); });
    onFrameSize(ci.width(), ci.height());
    if (hook.timings.ready === null) hook.timings.ready = performance.now();
    state.textContent = "Running " + [program, ...r.plan.switches].join(" ") +
      (r.plan.infect ? " after the test virus's infection" : "") + " (click the screen if keys do not arrive)." +
      (restarts ? " The emulator stopped with an internal error and was started again on the same files." : "");
    canvas.focus();
    r.resolveReady();
    return r.ready;
  }

  // A run of the page's controls: the current emulator stops, drive C as it left it.
  async function nextRun(plan) {
    await stopRun();
    return startRun(plan);
  }

  async function resetDrive() {
    await stopRun();
    drive = new Map(asBuilt);
    emit("drive", drive);
    return startRun({});
  }

  // DOSBox-X's WebAssembly build now and then traps ("unreachable") soon after it starts. The
  // machine is then gone; the page says so and starts it again on the files the run began with.
  const kMaxRestarts = 3;
  function onTrap(message) {
    const r = run;
    if (!r || r.trapped || r.exitCode !== null) return;
    r.trapped = true;
    hook.traps.push({ message, emulator, at: performance.now() });
    emit("trap", message);
    if (r.restarts >= kMaxRestarts) {
      state.textContent = "The emulator stopped with an internal error (" + message + ") " +
        (r.restarts + 1) + " times in a row; reload the page to try again.";
      r.rejectReady(new Error(message));
      return;
    }
    const old = ci;
    ci = null;
    queue.length = 0;
    if (old) withTimeout(old.exit(), 3000).catch(() => {});
    drive = r.startDrive;
    startRun(r.plan, r.restarts + 1).then(r.resolveReady, r.rejectReady);
    // Who waits on the trapped run waits on its restart.
    run.exited.then(r.resolveExit);
  }
  const isTrap = (text) => /unreachable|RuntimeError|memory access out of bounds/i.test(text || "");
  window.addEventListener("error", (event) => {
    const text = (event.error && event.error.message) || event.message;
    if (isTrap(text)) onTrap(text);
  });
  window.addEventListener("unhandledrejection", (event) => {
    const text = event.reason && (event.reason.message || String(event.reason));
    if (isTrap(text)) onTrap(text);
  });

  // ---- What the program shows ---------------------------------------------------------------
  // Standard output carries the program's ASCII (its Cyrillic letters do not come through), a
  // line at a time: the marks of the alarm's line and of the first text of a virus at the start
  // tell what waits on the screen. The
  // status line is told by its shape on the screen: its length and where its blanks are.

  const kSeparator = "-".repeat(52);
  const kStatusTexts = {
    0: "Вирус не обнаружен",
    1: "Установлена защита файла (Первый запуск)",
    "-1": "Вирус удален с разрешения пользователя",
    "-2": "Вирус удален автоматически",
    "-3": "Контроль блокирован ключом /NOANTI",
    "-4": "Вирус расположен в начале файла, удаление невозможно",
    "-5": "Ошибка записи ключа, защита не установлена",
    "-6": "Ошибка записи файла при удалении вируса",
    "-7": "Файл программы недоступен, проверка не выполнена",
    "-8": "Вирус не удален по выбору пользователя",
    "-9": "Запись защиты повреждена: скопируйте программу заново",
  };
  const shape = (text) => [...text].map((ch) => (ch === " " ? "0" : "1")).join("").padEnd(80, "0");
  const kStatusShapes = Object.entries(kStatusTexts).map(([status, text]) => [Number(status), shape(text)]);

  // The shape of the screen's first row: "1" for a cell with a lit pixel.
  function firstRowShape() {
    if (!image) return "";
    const cellW = image.width / 80, cellH = Math.floor(image.height / 25);
    let out = "";
    for (let col = 0; col < 80; ++col) {
      let lit = false;
      for (let y = 0; y < cellH && !lit; ++y) {
        for (let x = col * cellW; x < (col + 1) * cellW && !lit; ++x) {
          const i = 4 * (y * image.width + x);
          lit = image.data[i] + image.data[i + 1] + image.data[i + 2] > 3 * 96;
        }
      }
      out += lit ? "1" : "0";
    }
    return out;
  }

  function watchStatus(r) {
    if (!r.statusPending) return;
    const row = firstRowShape();
    const found = kStatusShapes.find(([, s]) => s === row);
    if (!found) return;
    r.statusPending = false;
    r.status = found[0];
    emit("status", r.status);
    // The check is over once its line is drawn: drive C shows what it did.
    readDrive(ci).then((files) => {
      if (run !== r || r.exitCode !== null) return;
      drive = files;
      emit("drive", drive);
    }).catch((error) => console.error(error));
  }

  function setDialogue(r, dialogue) {
    if (r.dialogue === dialogue) return;
    r.dialogue = dialogue;
    emit("dialogue", dialogue);
  }

  function onStdout(r, text) {
    stdoutTail = (stdoutTail + text).slice(-200);
    r.text = (r.text + text).slice(-2000);
    const tail = r.text.replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "");
    if (program === "DEMO.EXE" && r.exitCode === null && r.status === null) {
      if (tail.includes(kSeparator)) {
        r.statusPending = true;
        setDialogue(r, null);
      } else if (/ {4}\. {2}\.\r\n$/.test(tail)) {
        // The first of the two texts; the key prompt after it ends no line.
        setDialogue(r, "at-start");
      } else if (/DEMO\.EXE {3}!\x07?\r\n$/.test(tail)) {
        // The question follows the alarm at once (it ends no line, so it comes through later).
        setDialogue(r, r.plan.switches.includes("/NOQUERY") ? "alarm" : "question");
      }
    }
    const at = r.text.lastIndexOf(kExitMark);
    const found = at >= 0 && r.text.slice(at + kExitMark.length).match(/^(\d+)\r?\n/);
    if (found && r.exitCode === null) {
      r.exitCode = Number(found[1]);
      state.textContent = program + " ended with exit code " + r.exitCode +
        ". The DOS prompt is yours; the controls start the next run.";
      const source = ci;
      readDrive(source).then((files) => {
        if (run === r) drive = files;
        emit("drive", drive);
      }).catch((error) => console.error(error)).then(() => {
        emit("run-end", r);
        r.resolveExit(r.exitCode);
      });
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
    // The current run: resolves once its emulator runs; resolves with its exit code.
    get ready() { return run ? run.ready : firstRun; },
    get exited() { return run ? run.exited : firstRun.then(() => run.exited); },
    get exitCode() { return run ? run.exitCode : null; },
    // What the current run showed: the status its line reads as (a number, or null before the
    // line is drawn), and "alarm", "question", "at-start" while those texts wait in text mode.
    get status() { return run ? run.status : null; },
    get dialogue() { return run ? run.dialogue : null; },
    get plan() { return run ? run.plan : null; },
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
    // Drive C as the last run left it, and the files as built (Maps of path to bytes).
    get drive() { return drive; },
    get asBuilt() { return asBuilt; },
    // The next run on drive C as it is: { infect: "append" | "word e_ip" | "word e_csum" |
    // "tail 3000" | "", switches: ["/NOQUERY", …] }; and the next run from the files as built.
    run: nextRun,
    reset: resetDrive,
    infections: kInfections,
    switches: kSwitches,
    recordOffset: null,
    // Events: "run-start", "run-end" (the run), "drive" (the files), "status", "dialogue", "trap".
    on(name, fn) { (listeners[name] = listeners[name] || []).push(fn); },
    traps: [],
    timings: { start: performance.now(), ready: null },
  };
  window.demo = hook;

  async function start() {
    const emu = window.emulators;
    // Everything the emulator loads comes from this folder; its default is another host.
    emu.pathPrefix = new URL(".", location.href).href;
    hook.versions.emulators = emu.version || null;
    state.textContent = "Loading " + backendName + "…";
    asBuilt = await fetchDrive();
    drive = new Map(asBuilt);
    // The record's place: first in the data segment, which is also the stack segment (the small
    // model), so e_cparhdr + e_ss paragraphs into the file as built.
    const exe = asBuilt.get("DEMO.EXE");
    if (program === "DEMO.EXE" && exe.length >= 28)
      hook.recordOffset = 16 * ((exe[8] | (exe[9] << 8)) + (exe[14] | (exe[15] << 8)));
    emit("drive", drive);
    return startRun({});
  }
  const firstRun = start();
  firstRun.catch((error) => {
    state.textContent = "The emulator did not start: " + error.message;
  });
})();
