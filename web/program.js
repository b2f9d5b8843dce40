// What DEMO.EXE shows, told from the machine's standard output and its screen: the alarm, the
// question and the text of a virus at the start while they wait, and the status line once it
// is drawn. The statuses are the program's own table (facts.js, made by the build).
//
// Standard output carries the program's ASCII (its Cyrillic letters do not come through), a
// line at a time: the marks of the alarm's line and of the first text of a virus at the start
// tell what waits on the screen. The status line is told by its shape on the screen: its
// length and where its blanks are. A repair whose copy could not be saved writes that line
// above the status line, which then stands one row lower. Runs typed at the DOS prompt are followed as well: each new
// status line is read, and drive C is read back when the DOS prompt comes again.
//
// Events: "status" (value), "dialogue" (name or null: "alarm", "question", "at-start", "old-cpu"),
// "typed-run-end" (the machine's run).
import { Emitter } from "./emitter.js";
import { facts } from "./facts.js";

const kSeparator = "-".repeat(52);
const shape = (text) => [...text].map((ch) => (ch === " " ? "0" : "1")).join("").padEnd(80, "0");
export const kStatuses = new Map(facts.statuses.map((s) => [s.value, s]));
const kStatusShapes = facts.statuses.map((s) => [s.value, shape(s.russian)]);
const kNotSavedShape = shape(facts.copyLines.notSaved);
// The refusal on a CPU below the 386, as standard output carries it: the line without its
// Cyrillic letters, on a line of its own.
const kOldCpuMark = "\n" + [...facts.oldCpu.russian].filter((ch) => ch < "\x80").join("") + "\r\n";
// The DOS prompt, as the shell writes it once a program typed there has ended.
const kDosPrompt = /\r?\n[A-Z]:\\[^>\r\n]*>$/;

// The disk of a run typed at the DOS prompt: the drive its command names, or the prompt's.
function typedDisk(tail) {
  const last = [...tail.matchAll(/([A-Z]):\\[^>\r\n]*>([^\r\n]*)\r?\n/gi)].pop();
  if (!last) return null;
  const named = last[2].trim().match(/^([A-Z]):/i);
  return (named ? named[1] : last[1]).toUpperCase();
}

// The shape of a row of the screen (0 the first): "1" for a cell with a lit pixel.
function rowShape(image, row) {
  if (!image) return "";
  const cellW = image.width / 80, cellH = Math.floor(image.height / 25);
  let out = "";
  for (let col = 0; col < 80; ++col) {
    let lit = false;
    for (let y = row * cellH; y < (row + 1) * cellH && !lit; ++y) {
      for (let x = col * cellW; x < (col + 1) * cellW && !lit; ++x) {
        const i = 4 * (y * image.width + x);
        lit = image.data[i] + image.data[i + 1] + image.data[i + 2] > 3 * 96;
      }
    }
    out += lit ? "1" : "0";
  }
  return out;
}

export class ProgramWatch extends Emitter {
  constructor(machine, screen) {
    super();
    this.machine = machine;
    this.screen = screen;
    this.statusPending = false;
    this.typedRun = false;  // a run typed at the DOS prompt is showing
    this.tail = "";
    machine.on("run-start", () => {
      this.statusPending = false;
      this.typedRun = false;
      this.tail = "";
    });
    machine.on("stdout", ({ run, text }) => this.#onStdout(run, text));
    machine.on("frame", ({ run }) => this.#watchStatus(run));
  }

  #setDialogue(r, dialogue) {
    if (r.dialogue === dialogue) return;
    r.dialogue = dialogue;
    this.emit("dialogue", dialogue);
  }

  #onStdout(r, text) {
    this.tail = (this.tail + text).replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "").slice(-400);
    const tail = this.tail;
    // After the page's run has ended, the DOS prompt is the visitor's: a status line that comes
    // then is a run typed there.
    if (r.exitCode !== null && !this.typedRun && (tail.includes(kSeparator) || /DEMO\.EXE {3}!/.test(tail))) {
      this.typedRun = true;
      r.status = null;
      r.copyNote = null;
      r.typedDisk = typedDisk(tail);
      this.emit("status", null);
      this.#followTypedRun(r);
    }
    if (r.status === null && (r.exitCode === null || this.typedRun)) {
      if (tail.includes(kSeparator)) {
        this.statusPending = true;
        this.tail = "";
        this.#setDialogue(r, null);
      } else if (/ {4}\. {2}\.\r\n$/.test(tail)) {
        // The first of the two texts; the key prompt after it ends no line.
        this.#setDialogue(r, "at-start");
      } else if (tail.endsWith(kOldCpuMark)) {
        // The program ends at once; the exit code follows after the shell's lines.
        this.#setDialogue(r, "old-cpu");
      } else if (/DEMO\.EXE {3}!\x07?\r\n$/.test(tail)) {
        // The question follows the alarm at once (it ends no line, so it comes through later).
        this.#setDialogue(r, r.plan.switches.includes("/NOQUERY") && !this.typedRun ? "alarm" : "question");
      }
    }
    if (this.typedRun && kDosPrompt.test(tail)) this.#typedRunEnded(r);
  }

  // The shell's prompt reaches standard output only with the next line, so the end of a run
  // typed at the prompt is asked of the emulator: which program runs.
  async #followTypedRun(r) {
    const source = this.machine.ci;
    while (this.typedRun && this.machine.run === r && this.machine.ci === source) {
      await new Promise((resolve) => setTimeout(resolve, 300));
      let running = "";
      try {
        running = String(await Promise.race([source.getRunningProgram(),
                                             new Promise((resolve) => setTimeout(() => resolve("?"), 2000))]));
      } catch (error) {
        return;
      }
      if (!/DEMO/i.test(running) && running !== "?") break;
    }
    if (this.typedRun && this.machine.run === r) this.#typedRunEnded(r);
  }

  #typedRunEnded(r) {
    this.typedRun = false;
    this.tail = "";
    this.machine.refreshDrive(r).catch((error) => console.error(error)).then(() => this.emit("typed-run-end", r));
  }

  #watchStatus(r) {
    if (!this.statusPending) return;
    const first = rowShape(this.screen.image, 0);
    const copyNote = first === kNotSavedShape ? "not-saved" : null;
    const row = copyNote ? rowShape(this.screen.image, 1) : first;
    const found = kStatusShapes.find(([, s]) => s === row);
    if (!found) return;
    this.statusPending = false;
    r.copyNote = copyNote;
    r.status = found[0];
    this.emit("status", r.status);
    // The check is over once its line is drawn: drive C shows what it did.
    if (r.exitCode === null || this.typedRun) this.machine.refreshDrive(r).catch((error) => console.error(error));
  }
}
