// The page's wiring: the options in the address, the machine, its screen and keyboard, what the
// program shows, the line that says what is going on, and the test hook `window.demo`, a façade
// over the modules for tools (docs/web.md).
//
// Options in the address (all optional, each checked against a fixed list; what is not on it
// is named on the page and left out):
//   emulator=dosbox|dosbox-x   machine=cga|ega|vgaonly|svga_s3   cputype=8086|286|386|486|pentium
//   run=NAME.EXE               another program of this folder instead of DEMO.EXE (tools only)
import { Keyboard } from "./keyboard.js";
import { Machine, backendNames, kInfections, kSwitches } from "./machine.js";
import { Screen } from "./screen.js";
import { ProgramWatch } from "./program.js";
import { Mirror } from "./mirror.js";
import { facts } from "./facts.js";
import { setupPanel } from "./panel.js";
import { setupTouch } from "./touch.js";

const $ = (id) => document.getElementById(id);

// ---- Options ----------------------------------------------------------------------------------

const kOptions = {
  emulator: ["dosbox", "dosbox-x"],
  machine: ["cga", "ega", "vgaonly", "svga_s3"],
  cputype: ["8086", "286", "386", "486", "pentium"],
};

function readOptions(params) {
  const notes = [];
  const pick = (name) => {
    const given = params.get(name);
    if (given === null || given === "") return "";
    const value = given.toLowerCase();
    const all = params.getAll(name);
    if (all.length > 1) notes.push(all.slice(1).map((v) => name + "=" + v).join(", ") + " (given after " + name + "=" + given + ", which counts)");
    if (kOptions[name].includes(value)) return value;
    notes.push(name + "=" + given + " is not known (" + kOptions[name].join(", ") + ")");
    return "";
  };
  const emulator = pick("emulator") || "dosbox";
  let machine = pick("machine") || (emulator === "dosbox-x" ? "cga" : "svga_s3");
  let cputype = pick("cputype");
  // Only DOSBox-X emulates the older CPUs; plain DOSBox would run a 386 whatever it is told.
  if (cputype && emulator !== "dosbox-x") {
    notes.push("cputype=" + cputype + " needs emulator=dosbox-x");
    cputype = "";
  }
  for (const name of params.keys())
    if (!(name in kOptions) && name !== "run") notes.push(name + " is not an option");
  const program = (params.get("run") || "DEMO.EXE").toUpperCase();
  if (!/^[A-Z0-9_]{1,8}\.EXE$/.test(program)) throw new Error("bad program name " + program);
  return { emulator, machine, cputype, program, notes };
}

const options = readOptions(new URLSearchParams(location.search));
const { emulator, program } = options;

// ---- The parts --------------------------------------------------------------------------------

const canvas = $("screen");
const state = $("state");
const screen = new Screen(canvas);
const keyboard = new Keyboard();
const machine = new Machine(options);
const watch = program === "DEMO.EXE" ? new ProgramWatch(machine, screen) : null;
const touchScreen = window.matchMedia && window.matchMedia("(any-pointer: coarse)").matches;
const say = (text) => { state.textContent = text; };
// While the emulator loads, the line holds how far it is and what waits for it (keys typed, a
// run asked for), each told once and kept as the count goes on.
const loading = { progress: "", notes: new Map() };
const stillLoading = () => machine.timings.ready === null;
const sayLoading = () => say([loading.progress, ...loading.notes.values()].join(" "));
// What the controls say: while loading, a note beside the progress; then the line itself.
const sayNote = (text, what = "run") => {
  if (!stillLoading()) return say(text);
  loading.notes.set(what, text);
  sayLoading();
};

if (options.notes.length) $("options-note").textContent = "Left out of the address: " + options.notes.join("; ") + ".";

machine.on("frame-size", ([w, h]) => screen.setSize(w, h));
machine.on("bell", () => screen.bell());
machine.on("frame", ({ rgb, rgba }) => {
  screen.draw(rgb, rgba);
  screen.setSwitching(false);
});

// Keys go to the machine that runs once its DOS has started (a key on DOSBox-X's BIOS screen
// stops the machine there); until then they wait. A stopped run's keys are its own. While a run
// asked for by the page has yet to start (a click during loading, a double click), the keys
// typed wait for it rather than go to the run about to be stopped.
keyboard.listen(canvas);
machine.on("shell", () => {
  if (!machine.runsAsked) keyboard.attach((code, down) => machine.sendKey(code, down));
});
machine.on("stopping", () => {
  if (!keyboard.attached) return;
  keyboard.detach();
  keyboard.clear();
});
keyboard.on("waiting", (n) => {
  if (stillLoading()) sayNote(n + " key(s) typed wait for it.", "keys");
});
// The leave key: on to the next control of the page (or back with Shift).
keyboard.on("leave", (direction) => {
  const all = [...document.querySelectorAll("button, select, input, a[href], [tabindex='0']")]
    .filter((e) => !e.disabled && !e.hidden && e.offsetParent !== null);
  const at = all.indexOf(canvas);
  const next = all[(at + direction + all.length) % all.length];
  if (next) next.focus();
});

// A paste: how far it is, and a button that stops it.
const pasteBox = $("paste");
keyboard.on("paste", (job) => {
  const parts = [];
  if (job.cut) parts.push(job.cut + " line(s) longer than the program's " + 50 + " characters were cut");
  if (job.left) parts.push("left out (DOS has no code for it): " + job.left);
  const tail = parts.length ? " (" + parts.join("; ") + ")" : "";
  pasteBox.hidden = job.done || job.cancelled ? !parts.length && !job.cancelled : false;
  $("paste-cancel").hidden = job.done || job.cancelled;
  $("paste-progress").textContent = job.cancelled ? "Paste cancelled after " + job.sent + " of " + job.total + " characters" + tail + "."
    : job.done ? "Pasted " + job.total + " characters" + tail + "."
      : "Pasting: " + job.sent + " of " + job.total + " characters" + tail + "…";
});
$("paste-cancel").addEventListener("click", () => keyboard.cancelPaste());

// ---- What the line under the screen says ------------------------------------------------------

const running = (r) => "Running " + (r.plan.disk === "C" ? "" : r.plan.disk + ":\\") + [program, ...r.plan.switches].join(" ") +
  (r.plan.infect ? " after the test virus's infection" : "") +
  (touchScreen ? " (tap the screen to type)." : " (click the screen if keys do not arrive; " +
   "F6 leaves the screen).") +
  (r.restarts ? " The emulator stopped with an internal error and was started again on the same files." : "");

machine.on("loading", (text) => {
  loading.progress = text + ".";
  sayLoading();
});
machine.on("run-start", (r) => {
  if (!r.restarts && machine.timings.ready !== null) say("Starting the next run…");
});
machine.on("ready", (r) => {
  say(running(r));
  // The screen takes the keys of the new run, unless the visitor is busy elsewhere on the page.
  const at = document.activeElement;
  if (!at || at === document.body || at.closest("#screen, #run-buttons")) canvas.focus();
});
machine.on("exit", (r) => {
  say(program + " ended with exit code " + r.exitCode +
      (r.exitCode === 252 ? " (it needs an 80386 or newer)" : "") +
      ". The DOS prompt is yours; the controls start the next run.");
});
machine.on("trap", ({ message, run, final }) => {
  say(final ? "The emulator stopped with an internal error (" + message + ") " + (run.restarts + 1) +
              " times in a row; reload the page to try again."
            : "The emulator stopped with an internal error (" + message + "); starting it again on the same files…");
});
// (A page opened as a file never gets here: fromfile.js says what to do then.)
machine.on("failed", (message) => say("The emulator did not start: " + message + "."));
if (watch) {
  watch.on("typed-run-end", () => say("The run typed at the DOS prompt has ended; drive C is read back. " +
                                      "The controls start the next run."));
}

const isTrap = (text) => /unreachable|RuntimeError|memory access out of bounds/i.test(text || "");
window.addEventListener("error", (event) => {
  const text = (event.error && event.error.message) || event.message;
  if (isTrap(text)) machine.onTrap(text);
});
window.addEventListener("unhandledrejection", (event) => {
  const text = event.reason && (event.reason.message || String(event.reason));
  if (isTrap(text)) machine.onTrap(text);
});

// ---- The screen as text ----------------------------------------------------------------------

const mirror = new Mirror(machine, screen);
{
  const pre = $("mirror");
  const copy = $("copy-text");
  const copyNote = $("copy-note");
  mirror.on("text", () => { pre.textContent = mirror.text; });
  mirror.on("news", (rows) => { $("mirror-news").textContent = rows.join("\n"); });
  mirror.on("fonts", () => { copy.disabled = false; });
  copy.addEventListener("click", async () => {
    mirror.read();
    try {
      await navigator.clipboard.writeText(mirror.text);
      copyNote.textContent = "Copied: 25 rows of 80 columns.";
    } catch (error) {
      // Without the clipboard (an address that is not secure, a refused permission) the text is
      // selected for the visitor to copy.
      pre.parentElement.open = true;
      getSelection().selectAllChildren(pre);
      copyNote.textContent = "Selected: copy it with Ctrl+C.";
    }
  });
  // Learnt once the first run stands at its first screen, so that the first start is not
  // slowed by the second machine.
  let learning = false;
  const learn = () => {
    if (learning) return;
    learning = true;
    mirror.learn().catch((error) => { copyNote.textContent = "The screen as text is not available: " + error.message; });
  };
  machine.on("ready", () => setTimeout(learn, 3000));
  if (watch) watch.on("status", (s) => { if (s !== null) learn(); });
}

// ---- Which machine runs -----------------------------------------------------------------------

const kChoices = [
  ["DOSBox (VGA)", { emulator: "dosbox" }],
  ["DOSBox-X, a CGA with an 80386", { emulator: "dosbox-x", machine: "cga" }],
  ["DOSBox-X, a CGA with an 80286", { emulator: "dosbox-x", machine: "cga", cputype: "286" }],
  ["DOSBox-X, a CGA with an 8086", { emulator: "dosbox-x", machine: "cga", cputype: "8086" }],
];
{
  const select = $("backend");
  const current = kChoices.findIndex(([, o]) => o.emulator === emulator && (o.machine || "svga_s3") === options.machine &&
                                     (o.cputype || "") === (options.cputype === "386" ? "" : options.cputype));
  if (current < 0) select.append(new Option(backendNames[emulator] + ", " + options.machine +
                                            (options.cputype ? ", " + options.cputype : ""), "", true, true));
  kChoices.forEach(([label], i) => select.append(new Option(label, String(i), false, i === current)));
  select.addEventListener("change", () => {
    if (select.value === "") return;
    const params = new URLSearchParams(location.search);
    for (const name of Object.keys(kOptions)) params.delete(name);
    for (const [name, value] of Object.entries(kChoices[Number(select.value)][1])) params.set(name, value);
    location.search = params.toString();
  });
  $("running-on").textContent = backendNames[emulator] + ", machine=" + options.machine +
    (options.cputype ? ", cputype=" + options.cputype : "");
}

// ---- The hook for tools -----------------------------------------------------------------------

const firstRun = machine.start();
const run = () => machine.run;
const hook = {
  emulator, machine: options.machine, cputype: options.cputype || null, program,
  versions: { emulators: window.emulators.version || null },
  // The current run: resolves once its emulator runs; resolves with its exit code.
  get ready() { return run() ? run().ready : firstRun; },
  get exited() { return run() ? run().exited : firstRun.then(() => run().exited); },
  get exitCode() { return run() ? run().exitCode : null; },
  // What the current run showed: the status its line reads as (a number, or null before the
  // line is drawn), and "alarm", "question", "at-start" while those texts wait in text mode.
  get status() { return run() ? run().status : null; },
  get dialogue() { return run() ? run().dialogue : null; },
  get plan() { return run() ? run().plan : null; },
  // The line above the status line about the copy ("not-saved"), null when there is none.
  get copyNote() { return run() ? run().copyNote : null; },
  // The screen as RGBA pixels: { width, height, data }.
  screen: () => machine.screenshot(),
  // A file of drive C as the emulator holds it now.
  readFile: (name) => machine.readFile(name),
  type: (text) => keyboard.type(text),
  // The keyboard path for the page's other ways of typing (touch.js).
  keys: { press: (name) => keyboard.press(name), text: (text) => keyboard.text(text) },
  // The end of what the emulator wrote to standard output (ASCII only).
  get stdout() { return machine.stdoutTail; },
  // Drive C as the last run left it, and the files as built (Maps of path to bytes).
  get drive() { return machine.drive; },
  get asBuilt() { return machine.asBuilt; },
  // The disk the current run starts the program from ("C", or "A" for the full floppy), its files
  // as drive C holds them now (the floppy's read from its image) and its free bytes (the floppy's).
  get disk() { return machine.programDisk().disk; },
  get diskFiles() { return machine.programDisk().files; },
  get diskFree() { return machine.programDisk().free; },
  // The next run on drive C as it is: { infect: one of infections, switches: [...], disk: "C" or
  // "A" }; and the next run from the files as built (on the disk asked for).
  run: (plan) => machine.nextRun(plan),
  reset: (plan) => machine.reset(plan),
  infections: kInfections,
  switches: kSwitches,
  recordOffset: program === "DEMO.EXE" ? facts.record.offset : null,
  // Events: "run-start", "run-end" (the run), "drive" (the files), "status", "dialogue", "trap".
  on(name, fn) {
    if (name === "run-end") machine.on("exit", fn);
    else if (name === "trap") machine.on("trap", ({ message }) => fn(message));
    else if (name === "status" || name === "dialogue") { if (watch) watch.on(name, fn); }
    else machine.on(name, fn);
  },
  get traps() { return machine.traps; },
  // The screen as text, as the page reads it: 25 rows (null until the glyphs are learnt).
  get screenText() { return mirror.fonts ? mirror.rows.slice() : null; },
  get timings() { return machine.timings; },
};
window.demo = hook;

if (watch) setupPanel({ machine, watch, keyboard, screen, say: sayNote });
setupTouch({ keyboard, canvas, machine });
