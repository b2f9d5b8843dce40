// The emulated PC: its runs, drive C between them, and the restart after a trap of the emulator.
//
// Drive C is kept between runs, as a PC keeps its disk: each run starts a fresh emulator on the
// files the last one left (read back from it when it is stopped). A run is a plan: the disk it
// runs from, the test virus's infection made at the DOS prompt first, then the program with its
// switches.
//
// The other disk is a full floppy in A: (FLOPPY.IMG, made by the build: the program with too
// little room beside it for the copy of an infected file). It is fetched when a run first asks
// for it and then kept on drive C as an image, which every later run mounts in A:, so that the
// floppy, too, stays as each run left it. On DOSBox-X a run may also start the program from D:,
// drive C's own folder mounted read-only: the one way these emulators refuse a write to the
// program's file (their FAT drives ignore the read-only attribute).
//
// Events: "loading" (text), "run-start" (run), "ready" (run), "frame-size" ([w, h]), "frame"
// ({ rgb, rgba }), "shell" (run: its DOS has started, keys may go in),
// "stdout" ({ run, text }), "exit" (run, with its exit code), "drive" (Map),
// "trap" (message), "failed" (message), "bell", "sound" (the count of samples the emulator has
// just handed over: its own clock, which stalls with it).
import { dosboxSections } from "./dosbox.js";
import { Emitter } from "./emitter.js";
import { readFloppy } from "./floppy.js";
import { fileSizes } from "./sizes.js";

// What a run may do before and with the program: the infector's command (tools/infect_dos.cpp,
// run at the DOS prompt as a user would) and the program's switches, each from a fixed list.
const kTool = "TOOLS/INFECT.EXE";
export const kInfections = ["append", "word e_ip", "word e_csum", "tail 3000", "record"];
export const kSwitches = ["/NOANTI", "/NOQUERY", "/NOALARM", "/NOCOPY", "/?"];
// The disks a run can start the program from: drive C, the full floppy in A:, and on DOSBox-X
// drive C read-only as D:.
export const kDisks = ["C", "A", "D"];
export const kFloppyImage = "FLOPPY.IMG";
export const disksOf = (emulator) => (emulator === "dosbox-x" ? kDisks : kDisks.filter((d) => d !== "D"));

function checkedPlan(plan, disks) {
  const infect = plan && kInfections.includes(plan.infect) ? plan.infect : "";
  const switches = ((plan && plan.switches) || []).filter((s) => kSwitches.includes(s));
  const disk = plan && disks.includes(plan.disk) ? plan.disk : "C";
  return { infect, switches, disk };
}

// INFECT.EXE MODE FILE [ARGUMENT], e.g. "word e_ip" on DEMO.EXE, from the program's disk.
function infectCommand(how, disk) {
  const [mode, ...rest] = how.split(" ");
  const tool = (disk === "C" ? "" : "C:\\") + kTool.replace("/", "\\");
  return [tool, mode, "DEMO.EXE", ...rest].join(" ");
}

export const backendNames = { dosbox: "DOSBox", "dosbox-x": "DOSBox-X" };

const withTimeout = (promise, ms) =>
  Promise.race([promise, new Promise((resolve, reject) => setTimeout(() => reject(new Error("timed out")), ms))]);

const kMaxRestarts = 3;
// The smallest change of the speaker's output between two samples that is sound: a twentieth
// of the step between its two positions in either emulator (a tone's edge), far above the drift
// of a held level.
const kSpeakerStep = 0.015;
// How long a stopped emulator may take to end before its worker is ended for it. DOSBox takes
// its exit message only between two slices of emulation, and while a program waits in the BIOS
// (DEMO.EXE at its prompt) none ends for about three seconds.
const kExitGraceMs = 100;

export class Machine extends Emitter {
  constructor({ emulator, machine, cputype, program }) {
    super();
    this.emulator = emulator;
    this.machine = machine;
    this.cputype = cputype;
    this.program = program;
    this.exitMark = program + " ended with exit code ";
    this.asBuilt = null;  // Map: the files as this folder serves them
    this.drive = null;    // Map: drive C as the last run left it (with the floppy's image once used)
    this.floppyAsBuilt = null;  // the floppy's image as this folder serves it, once fetched
    this.ci = null;       // the running emulator
    this.run = null;      // the current run
    this.traps = [];
    this.timings = { start: performance.now(), ready: null };
    this.stdoutTail = "";
    this.readings = new WeakMap();
    this.loaded = null;   // resolves once the files are fetched
    this.firstRun = null; // resolves once the first run's emulator runs
    // What the emulator downloads before it runs: the backend's script and WebAssembly.
    const stem = emulator === "dosbox-x" ? "wdosbox-x" : "wdosbox";
    this.downloads = new Map([stem + ".js", stem + ".wasm"].map((name) => [name, { loaded: 0, total: fileSizes[name] || 0 }]));
  }

  get backendName() {
    return backendNames[this.emulator];
  }

  // The exit code reaches us as a line on standard output. DOS keeps it only for IF ERRORLEVEL,
  // which tests "at least" and, in these shells, only the low 8 bits of its number: the tens
  // are found first, then the last digit, each test overriding the one before. (An autoexec of
  // a few hundred lines stops the emulator.) The line also stays on the DOS screen, so it is
  // worded for the person at the page.
  #exitCodeBatch() {
    const lines = ["set D=", "set U=0"];
    for (let d = 1; d <= 25; ++d) lines.push("if errorlevel " + 10 * d + " set D=" + d);
    for (let u = 1; u <= 9; ++u) {
      const test = "if errorlevel %D%" + u + " set U=" + u;
      lines.push(u <= 5 ? test : 'if not "%D%"=="25" ' + test);
    }
    lines.push("echo " + this.exitMark + "%D%%U%", "set D=", "set U=");
    return lines.join("\n");
  }

  #configuration(plan) {
    const command = [this.program, ...plan.switches].join(" ");
    // The commands of a run are shown at the prompt, so that the visitor sees what was typed.
    const shown = (line) => (this.program === "DEMO.EXE" ? ["@echo on", line, "@echo off"] : [line]);
    // The floppy stays in its drive once it was used, as a floppy does.
    const mounts = [...(this.drive.has(kFloppyImage) ? ["imgmount a " + kFloppyImage + " -t floppy"] : []),
                    ...(plan.disk === "D" ? ["mount d . -ro"] : [])];
    // The infection is made on the disk the program runs from, or, for the read-only D:, on
    // drive C before it.
    const infection = plan.infect ? shown(infectCommand(plan.infect, plan.disk === "A" ? "A" : "C")) : [];
    return this.#machineConfiguration(mounts, [
      ...(plan.disk === "A" ? ["a:"] : []),
      ...infection,
      ...(plan.disk === "D" ? ["d:"] : []),
      ...shown(command),
      this.#exitCodeBatch(),
      "echo on",
    ]);
  }

  // The machine as this page runs it, drive C and the `mounts` besides, then `commands` at the
  // DOS prompt of drive C.
  #machineConfiguration(mounts, commands, { cpu = true } = {}) {
    const dosbox = this.emulator === "dosbox";
    // The project's DOSBox settings (scripts/dosbox.conf), on the machine and CPU asked for; the
    // mouse is never captured by the canvas.
    const sections = { sdl: { autolock: "false" }, ...structuredClone(dosboxSections) };
    sections.dosbox.machine = this.machine;
    // The PC speaker is emulated (never played: the page makes no sound) so that the page can
    // see the bell and show it.
    Object.assign(sections.mixer, { nosound: "false" });
    Object.assign(sections.speaker, { pcspeaker: "true" });
    // The older CPU types exist only on the interpreting core.
    if (this.cputype && cpu) Object.assign(sections.cpu, { core: "normal", cputype: this.cputype });
    const settings = Object.entries(sections).flatMap(([name, keys]) => [
      "[" + name + "]",
      ...Object.entries(keys).map(([key, value]) => key + "=" + value),
    ]);
    return [
      ...settings,
      "[autoexec]",
      "@echo off",
      "mount c .",
      "c:",
      ...mounts,
      // The Russian screen font for text mode (code page 866) and no keyboard layout: keys
      // arrive as the US layout sends them, which is what the page's keyboard path sends.
      // DOSBox-X's CGA never returns from a code page change (keyb, chcp), as a CGA's font is
      // in its ROM: there the text-mode Russian stays in the emulator's CP437 font.
      ...(dosbox ? ["keyb none 866 >NUL"] : []),
      // DOSBox-X's WebAssembly build traps now and then ("unreachable") when its shell's CLS
      // clears the screen right after the mount (19 of 750 loads with it, none of 400 without):
      // there its welcome text is scrolled away instead.
      ...(dosbox ? ["cls"] : Array(25).fill("echo.")),
      ...commands,
      "",
    ].join("\n");
  }

  // A second emulator of the same machine beside the runs, never shown (the screen's text
  // mirror learns the machine's glyphs in one): `files` on its drive C, `commands` run there.
  // Its CPU is the default one: the glyphs do not depend on it, and our programs need a 386.
  async startAside(files, commands) {
    const init = [this.#machineConfiguration([], commands, { cpu: false })];
    for (const [name, contents] of files) init.push({ path: name, contents });
    const emu = window.emulators;
    const aside = await (this.emulator === "dosbox-x" ? emu.dosboxXWorker(init) : emu.dosboxWorker(init));
    return { ci: aside, end: () => this.#end(aside) };
  }

  async #fetchFile(name) {
    const response = await fetch(name, { cache: "no-store" });
    if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  async #fetchDrive() {
    const names = ["DEMO.EXE", "CGA.BGI"];
    if (!names.includes(this.program)) names.push(this.program);
    const files = new Map();
    for (const name of names) files.set(name, await this.#fetchFile(name));
    if (this.program === "DEMO.EXE") files.set(kTool, await this.#fetchFile("INFECT.EXE"));
    return files;
  }

  // Every file of an emulator's drive C, one read at a time (each emulator takes one at a
  // time). An emulator stopped or dead in the middle of a read never answers it: the read
  // gives up, so that the next one, of the next emulator, is not held up behind it.
  readDrive(from) {
    const next = (this.readings.get(from) || Promise.resolve()).then(() => withTimeout(this.#readDriveNow(from), 10000));
    this.readings.set(from, next.catch(() => {}));
    return next;
  }
  async #readDriveNow(from) {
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

  // The disk the current run started the program from: the plan's, or a run's typed at the DOS
  // prompt after it.
  runDisk() {
    const r = this.run;
    return r ? r.typedDisk || r.plan.disk : "C";
  }

  // The disk a run starts the program from, as drive C holds it now: { disk, files (a Map of
  // path to bytes), free (bytes free, for the floppy) }. Drive C's files include the floppy's
  // image once it was used, as the emulator keeps it there.
  programDisk(disk = this.runDisk()) {
    if (disk === "D") return { disk, files: this.drive, free: null };  // drive C, read-only
    const image = disk === "A" && this.drive && this.drive.get(kFloppyImage);
    if (!image) return { disk: "C", files: this.drive, free: null };
    const { files, free } = readFloppy(image);
    return { disk, files, free };
  }

  // Puts the floppy as built into drive C for a run that asks for it, unless drive C has it.
  async #withFloppy(plan) {
    if (!plan || plan.disk !== "A" || !this.drive || this.drive.has(kFloppyImage)) return;
    if (!this.floppyAsBuilt) this.floppyAsBuilt = await this.#fetchFile(kFloppyImage);
    this.drive = new Map(this.drive);
    this.drive.set(kFloppyImage, this.floppyAsBuilt.slice());
  }

  // Reads drive C back from the running emulator and tells who shows it.
  async refreshDrive(r) {
    const source = this.ci;
    if (!source) return;
    const files = await this.readDrive(source);
    if (this.run === r && this.ci === source) {
      this.drive = files;
      this.emit("drive", files);
    }
  }

  // Ends an emulator without waiting on it: the exit message first, then its worker.
  #end(old) {
    const ended = withTimeout(old.exit(), kExitGraceMs);
    ended.catch(() => {
      if (old.transport && typeof old.transport.exit === "function") old.transport.exit();
    });
  }

  // Stops the running emulator; drive C keeps what it holds now (unless it has died).
  async #stop() {
    const old = this.ci;
    const oldRun = this.run;
    this.ci = null;
    if (!old) return;
    this.emit("stopping", oldRun);
    if (!oldRun.trapped) {
      try {
        this.drive = await this.readDrive(old);
      } catch (error) {
        console.error("drive C could not be read back: " + error.message);
      }
    }
    this.#end(old);
  }

  #newRun(plan, restarts) {
    const r = {
      plan, restarts, startDrive: this.drive, exitCode: null, status: null, copyNote: null, dialogue: null,
      typedDisk: null, shell: false,
      trapped: false, text: "", typed: 0,
    };
    r.ready = new Promise((resolve, reject) => { r.resolveReady = resolve; r.rejectReady = reject; });
    r.exited = new Promise((resolve) => { r.resolveExit = resolve; });
    r.ready.catch(() => {});
    return r;
  }

  // Starts a run: the plan's commands on drive C as it is now.
  async #start(plan, restarts = 0) {
    const r = this.#newRun(checkedPlan(plan, disksOf(this.emulator)), restarts);
    this.run = r;
    this.emit("run-start", r);
    if (!this.drive) {
      const error = new Error("the program's files did not load");
      this.emit("failed", error.message);
      r.rejectReady(error);
      return r.ready;
    }
    const init = [this.#configuration(r.plan)];
    for (const [name, contents] of this.drive) init.push({ path: name, contents: contents.slice() });
    const emu = window.emulators;
    let started;
    try {
      started = await (this.emulator === "dosbox-x" ? emu.dosboxXWorker(init) : emu.dosboxWorker(init));
    } catch (error) {
      if (this.run === r) this.emit("failed", error.message);
      r.rejectReady(error);
      return r.ready;
    }
    if (this.run !== r) {  // superseded while it started
      this.#end(started);
      return r.ready;
    }
    this.ci = started;
    const events = started.events();
    events.onFrameSize((w, h) => { if (this.run === r) this.emit("frame-size", [w, h]); });
    events.onFrame((rgb, rgba) => { if (this.run === r) this.emit("frame", { rgb, rgba, run: r }); });
    events.onStdout((text) => { if (this.run === r) this.#onStdout(r, text); });
    // The speaker is heard while it moves out and back: a tone is a square wave, a click a
    // pulse. A level held is silence, and DOSBox holds one: when the gate closes its speaker
    // stays at a fifth of full scale and sinks back over some twenty seconds, so a test for a
    // sample away from zero saw a bell all that time and could not tell the next one. A single
    // step is the speaker set at rest (an emulator may drop its held level to zero when it
    // closes the sound channel), not a bell.
    let level = 0;
    events.onSoundPush((samples) => {
      if (this.run !== r || !samples.length) return;
      let steps = 0;
      for (let i = 0; i < samples.length && steps < 2; ++i) {
        if (Math.abs(samples[i] - level) > kSpeakerStep) ++steps;
        level = samples[i];
      }
      level = samples[samples.length - 1];
      if (steps >= 2) this.emit("bell");
      this.emit("sound", samples.length);
    });
    this.emit("frame-size", [started.width(), started.height()]);
    if (this.timings.ready === null) this.timings.ready = performance.now();
    this.emit("ready", r);
    r.resolveReady();
    return r.ready;
  }

  #onStdout(r, text) {
    // The first words of the DOS shell: the BIOS's start screen is behind. DOSBox-X's BIOS
    // stops at "Hit ENTER or ESC to continue" on any key pressed while that screen shows.
    if (!r.shell) {
      r.shell = true;
      this.emit("shell", r);
    }
    this.stdoutTail = (this.stdoutTail + text).slice(-200);
    r.text = (r.text + text).slice(-2000);
    this.emit("stdout", { run: r, text });
    const at = r.text.lastIndexOf(this.exitMark);
    const found = at >= 0 && r.text.slice(at + this.exitMark.length).match(/^(\d+)\r?\n/);
    if (found && r.exitCode === null) {
      r.exitCode = Number(found[1]);
      r.text = r.text.slice(at + this.exitMark.length);
      this.refreshDrive(r).catch((error) => console.error(error)).then(() => {
        this.emit("exit", r);
        r.resolveExit(r.exitCode);
      });
    }
  }

  // The emulator fetches its WebAssembly with XMLHttpRequest and tells nobody how far it is:
  // the page listens to that request's progress for the loading line. The total is known from
  // the start, from the sizes the build wrote (a server need not send a length); a length the
  // server does send is taken instead, as the bytes counted are then the ones it sends.
  #watchDownloads() {
    const machine = this;
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, address, ...rest) {
      const name = String(address).replace(/\?.*$/, "").replace(/^.*\//, "");
      if (machine.downloads.has(name)) {
        this.addEventListener("progress", (event) => machine.#onDownload(name, event.loaded, event.lengthComputable ? event.total : 0));
        this.addEventListener("load", () => machine.#onDownload(name, null, 0));
      }
      return open.call(this, method, address, ...rest);
    };
  }
  #onDownload(name, loaded, total) {
    const d = this.downloads.get(name);
    if (total > 0) d.total = total;
    d.loaded = loaded === null ? d.total : Math.min(loaded, d.total);
    if (!this.ci) this.emit("loading", this.loadingText());
  }
  // "Loading DOSBox… 0.4 of 1.6 MB"
  loadingText() {
    let got = 0, all = 0;
    for (const d of this.downloads.values()) { got += d.loaded; all += d.total; }
    const mb = (n) => (n / 1e6).toFixed(1);
    return "Loading " + this.backendName + "… " + mb(got) + " of " + mb(all) + " MB";
  }

  // The first run on the files as built.
  start() {
    this.#watchDownloads();
    this.emit("loading", this.loadingText());
    const emu = window.emulators;
    // Everything the emulator loads comes from this folder; its default is another host.
    emu.pathPrefix = new URL(".", location.href).href;
    this.loaded = this.#fetchDrive().then((files) => {
      this.asBuilt = files;
      this.drive = new Map(files);
      this.emit("drive", this.drive);
    });
    this.firstRun = this.loaded.then(() => this.#start({}));
    this.firstRun.catch((error) => this.emit("failed", error.message));
    return this.firstRun;
  }

  // Runs asked for one after another (a double click) start one after another, each on drive C
  // as the one before left it, never on files not yet read back.
  #serial = Promise.resolve();
  #oneAtATime(fn) {
    const next = this.#serial.then(fn, fn);
    this.#serial = next.catch(() => {});
    return next;
  }

  // A run of the page's controls: the current emulator stops, drive C as it left it. Asked for
  // while the first run still loads, it follows that run.
  nextRun(plan) {
    return this.#asked(async (started) => {
      await this.firstRun.catch(() => {});
      await this.#stop();
      await this.#floppyFor(plan);
      started();
      return this.#start(plan);
    });
  }

  // Runs asked for by the page that have not started yet: the keys typed meanwhile are theirs.
  #waitingRuns = 0;
  get runsAsked() {
    return this.#waitingRuns;
  }
  #asked(fn) {
    ++this.#waitingRuns;
    let counted = true;
    const started = () => {
      if (counted) --this.#waitingRuns;
      counted = false;
    };
    return this.#oneAtATime(() => fn(started)).finally(started);
  }

  // A run on the files as built, both disks: drive C and, if the run asks for it, the floppy.
  reset(plan = {}) {
    return this.#asked(async (started) => {
      await this.firstRun.catch(() => {});
      await this.#stop();
      this.drive = new Map(this.asBuilt);
      await this.#floppyFor(plan);
      this.emit("drive", this.drive);
      started();
      return this.#start({ disk: plan.disk });
    });
  }

  // The floppy for a run that asks for it; a floppy that cannot be fetched fails the run.
  async #floppyFor(plan) {
    try {
      await this.#withFloppy(plan);
    } catch (error) {
      const message = "the floppy's image did not load (" + error.message + ")";
      this.emit("failed", message);
      throw new Error(message);
    }
  }

  // DOSBox-X's WebAssembly build now and then traps ("unreachable") soon after it starts. The
  // machine is then gone; the page says so and starts it again on the files the run began with.
  onTrap(message) {
    const r = this.run;
    if (!r || r.trapped || r.exitCode !== null) return;
    r.trapped = true;
    this.traps.push({ message, emulator: this.emulator, at: performance.now() });
    this.emit("trap", { message, run: r, final: r.restarts >= kMaxRestarts });
    if (r.restarts >= kMaxRestarts) {
      r.rejectReady(new Error(message));
      return;
    }
    const old = this.ci;
    this.ci = null;
    if (old) this.#end(old);
    this.drive = r.startDrive;
    this.#start(r.plan, r.restarts + 1).then(r.resolveReady, r.rejectReady);
    // Who waits on the trapped run waits on its restart.
    this.run.exited.then(r.resolveExit);
  }

  sendKey(code, down) {
    if (this.ci) this.ci.sendKeyEvent(code, down);
  }
  async screenshot() {
    // Between two runs there is no screen to take (the emulator's own words for it).
    if (!this.ci) throw new Error("No frame: no emulator runs");
    const shot = await this.ci.screenshot();
    return { width: shot.width, height: shot.height, data: shot.data };
  }
  readFile(name) {
    return this.ci.fsReadFile(name);
  }
}
