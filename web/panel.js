// The page's controls and what it shows beside the screen: the next run's infection, switches and
// disk, the states the emulators cannot make, the files of the disk the program runs from,
// DEMO.EXE's header and protection record in hex against the file as built, one
// English sentence for what the program shows (from the program's own table of statuses), and
// the downloads.
import { facts } from "./facts.js";
import { kStatuses } from "./program.js";
import { kFloppyImage, disksOf } from "./machine.js";

export function setupPanel({ machine, watch, keyboard, screen, say: sayState }) {
  const $ = (id) => document.getElementById(id);
  document.body.classList.add("with-panel");

  // ---- The controls -------------------------------------------------------------------------

  const infect = $("infect");
  const disk = $("disk");
  const switches = [...document.querySelectorAll("#switches input")];
  // A click is taken at once: whatever the keyboard still had to send is dropped, the old
  // screen dims and the line says what comes, before the old machine is even stopped.
  function begin(what) {
    keyboard.clear();
    screen.setSwitching(true);
    sayState(machine.ci ? "Stopping the run; " + what + "…"
                        : "The click is taken: " + what.replace(/^then /, "") + " once the emulator runs.");
  }
  $("run-again").addEventListener("click", () => {
    const plan = { infect: infect.value, switches: switches.filter((s) => s.checked).map((s) => s.value),
                   disk: disk.value };
    // An infection is made once, before the run it was chosen for: the menu goes back to "no
    // infection" once that run has started.
    begin("then the next run starts");
    machine.nextRun(plan).then(() => { if (infect.value === plan.infect) infect.value = ""; }, () => {});
  });
  $("reset").addEventListener("click", () => {
    begin("then a run on the files as built starts");
    machine.reset({ disk: disk.value }).catch(() => {});
  });

  // The disks this backend offers (the read-only D: only DOSBox-X mounts).
  for (const option of [...disk.options]) if (!disksOf(machine.emulator).includes(option.value)) option.remove();

  // What these emulators cannot make, said rather than offered: their FAT drives, drive C and
  // the floppy's image alike, ignore the read-only attribute, so a read-only program file and a
  // read-only copy are written all the same. DOSBox-X refuses writes on a drive mounted with
  // -ro, which the page offers as D:; that makes the program's file read-only, but not the copy
  // alone.
  {
    const english = (value) => "“" + kStatuses.get(value).english.replace(/\.$/, "") + "”";
    const name = machine.backendName;
    const readOnlyFile = "a read-only DEMO.EXE (" + english(-5) + " at a first start, " + english(-6) + " when it is infected)";
    const ignored = name + "'s drives, drive C and the floppy alike, ignore the read-only attribute: ";
    $("cannot").textContent = disksOf(machine.emulator).includes("D")
      ? "Not made on " + name + ": a read-only DEMO.VIR that the copy cannot replace. " + ignored +
        "the copy is written all the same. " + readOnlyFile.replace(/^a/, "A") + " is made by the disk D:, drive C " +
        "mounted read-only."
      : "Not made on " + name + ": " + readOnlyFile + " and a read-only DEMO.VIR that the copy cannot replace. " +
        ignored + "the file and the copy are written all the same.";
  }

  // ---- What the Russian means ---------------------------------------------------------------

  const alarm = () => "\"File " + machine.runDisk() + ":\\DEMO.EXE is infected with a virus!\"";
  const kOldCpuMeaning = "\"This program needs an 80386 processor or newer\": the CPU chosen is older, so the " +
    "program ends at once and changes nothing";
  const kDialogueMeaning = {
    alarm: () => "The alarm: " + alarm() + " (and the bell).",
    question: () => "The alarm, " + alarm() + ", and the question \"Remove the " +
      "virus (Y/N, default Y)?\": type Y or N into the screen and press Enter.",
    "at-start": () => "\"The virus sits at the start of the file. It cannot be removed. Press any key...\": " +
      "press a key on the screen.",
    "old-cpu": () => kOldCpuMeaning + ".",
  };
  const meaning = $("meaning");
  // Shown as soon as the line is on the screen, and again with the exit code once DOS has it.
  function say(text) { meaning.textContent = text || ""; }
  machine.on("run-start", () => say(""));
  watch.on("dialogue", (d) => { if (d) say(kDialogueMeaning[d]()); });
  // The line about the copy stands above the status line.
  const kCopyMeaning = {
    "not-saved": " The line above it, \"" + facts.copyLines.notSaved + "\": the copy of the infected file was not " +
      "saved (the disk had no room for it, or it could not be written there whole).",
  };
  watch.on("status", (s) => {
    const note = machine.run && machine.run.copyNote;
    say(s === null ? "" : "The status line: " + kStatuses.get(s).english + (note ? kCopyMeaning[note] : ""));
  });
  machine.on("exit", (run) => {
    if (run.status === null && run.plan.switches.includes("/?"))
      say("The usage text: the program's switches (/NOANTI, /NOQUERY, /NOALARM, /NOCOPY) and what each " +
          "does; with /? nothing is opened or changed.");
    else if (run.exitCode === facts.oldCpu.exitCode && run.status === null)
      say(kOldCpuMeaning + " (exit code " + run.exitCode + ").");
  });

  // ---- Drive C as bytes ---------------------------------------------------------------------

  const kWords = ["e_magic", "e_cblp", "e_cp", "e_crlc", "e_cparhdr", "e_minalloc", "e_maxalloc", "e_ss",
                  "e_sp", "e_csum", "e_ip", "e_cs", "e_lfarlc", "e_ovno"];
  const kRecordParts = [["stored header, masked", 28], ["stored length", 4], ["installed", 1], ["mask word", 2]];
  console.assert(kRecordParts.reduce((n, [, c]) => n + c, 0) === facts.record.length, "the record's parts");
  const hex = (b) => b.toString(16).toUpperCase().padStart(2, "0");
  const el = (tag, attrs = {}, ...children) => {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    for (const c of children) e.append(c);
    return e;
  };
  // Bytes in hex, each one that differs from the file as built marked.
  function bytesOf(file, built, from, count) {
    const span = el("span", { class: "bytes" });
    for (let i = from; i < from + count; ++i) {
      const text = i < file.length ? hex(file[i]) : "··";
      const differs = i >= built.length || i >= file.length || file[i] !== built[i];
      span.append(differs ? el("mark", { "data-offset": String(i) }, text) : text, " ");
    }
    return span;
  }

  function filePanel(name, file, built, recordOffset) {
    const box = el("div", { class: "file", "data-name": name });
    box.append(el("h3", {}, name + " — " + file.length + " bytes (as built " + built.length + ")"));
    const table = el("table", { class: "header" });
    table.append(el("tr", {}, el("th", {}, "word"), el("th", {}, "at"), el("th", {}, "bytes"), el("th", {}, "as built")));
    kWords.forEach((word, i) => {
      const row = el("tr", { "data-word": word }, el("td", {}, word), el("td", {}, hex(2 * i) + "h"),
                     el("td", {}, bytesOf(file, built, 2 * i, 2)),
                     el("td", { class: "built" }, hex(built[2 * i] || 0) + " " + hex(built[2 * i + 1] || 0)));
      table.append(row);
    });
    box.append(table);
    if (recordOffset !== null) {
      const record = el("div", { class: "record" });
      record.append(el("div", {}, "Protection record, " + facts.record.length + " bytes at " + recordOffset.toString(16).toUpperCase() + "h:"));
      let at = recordOffset;
      for (const [part, count] of kRecordParts) {
        record.append(el("div", { "data-part": part }, el("span", { class: "part" }, part), bytesOf(file, built, at, count)));
        at += count;
      }
      box.append(record);
    }
    return box;
  }

  let urls = [];
  // The files of the disk the program runs from: drive C, or the floppy read from its image.
  function showDrive() {
    if (!machine.drive) return;
    let shown;
    try {
      shown = machine.programDisk();
    } catch (error) {
      $("disk-name").textContent = "Drive A: " + kFloppyImage + " cannot be read (" + error.message + ")";
      return;
    }
    const drive = shown.files;
    const built = machine.asBuilt.get("DEMO.EXE");
    $("disk-name").textContent = { A: "Drive A, the full floppy", C: "Drive C", D: "Drive D, drive C read-only" }[shown.disk];
    const free = $("disk-free");
    free.hidden = shown.free === null;
    free.textContent = shown.free === null ? "" : shown.free.toLocaleString("en") + " bytes free";
    const list = $("file-list");
    list.replaceChildren(el("tr", {}, el("th", {}, shown.disk + ":\\"), el("th", {}, "bytes")));
    const names = [...drive.keys()].sort();
    for (const name of names) list.append(el("tr", { "data-file": name }, el("td", {}, name.replace(/\//g, "\\")),
                                             el("td", {}, String(drive.get(name).length))));
    const panels = $("hex");
    panels.replaceChildren();
    for (const name of ["DEMO.EXE", "DEMO.VIR"])
      if (drive.has(name)) panels.append(filePanel(name, drive.get(name), built, facts.record.offset));
    for (const url of urls) URL.revokeObjectURL(url);
    urls = [];
    const links = $("current-files");
    links.replaceChildren();
    for (const name of ["DEMO.EXE", "DEMO.VIR"]) {
      if (!drive.has(name)) continue;
      const url = URL.createObjectURL(new Blob([drive.get(name)], { type: "application/octet-stream" }));
      urls.push(url);
      links.append(el("a", { href: url, download: name }, name), " ");
    }
  }
  // The floppy, where the site holds it (the build makes it with mtools).
  fetch(kFloppyImage, { method: "HEAD", cache: "no-store" })
    .then((r) => r.ok, () => false)
    .then((ok) => {
      if (ok) return;
      const option = disk.querySelector('option[value="A"]');
      option.disabled = true;
      option.textContent += " — not in this build";
    });
  machine.on("drive", showDrive);
  machine.on("run-start", showDrive);
  showDrive();
  // The release package, where the site holds it.
  fetch("DEMO.ZIP", { method: "HEAD", cache: "no-store" })
    .then((r) => { if (r.ok) $("zip").hidden = false; }).catch(() => {});
}
