// The page's controls and what it shows beside the screen: the next run's infection and switches,
// drive C's files, DEMO.EXE's header and protection record in hex against the file as built, one
// English sentence for what the program shows (from the program's own table of statuses), and
// the downloads.
import { facts } from "./facts.js";
import { kStatuses } from "./program.js";

export function setupPanel({ machine, watch, keyboard, screen, say: sayState }) {
  const $ = (id) => document.getElementById(id);
  document.body.classList.add("with-panel");

  // ---- The controls -------------------------------------------------------------------------

  const infect = $("infect");
  const switches = [...document.querySelectorAll("#switches input")];
  // A click is taken at once: whatever the keyboard still had to send is dropped, the old
  // screen dims and the line says what comes, before the old machine is even stopped.
  function begin(what) {
    keyboard.clear();
    screen.setSwitching(true);
    sayState(machine.ci ? "Stopping the run; " + what + "…" : "The emulator is still loading; " + what + " once it runs…");
  }
  $("run-again").addEventListener("click", () => {
    const plan = { infect: infect.value, switches: switches.filter((s) => s.checked).map((s) => s.value) };
    // An infection is made once, before the run it was chosen for: the menu goes back to "no
    // infection" once that run has started.
    begin("then the next run starts");
    machine.nextRun(plan).then(() => { if (infect.value === plan.infect) infect.value = ""; }, () => {});
  });
  $("reset").addEventListener("click", () => {
    begin("then a run on the files as built starts");
    machine.reset().catch(() => {});
  });

  // ---- What the Russian means ---------------------------------------------------------------

  const kDialogueMeaning = {
    alarm: "The alarm: \"File C:\\DEMO.EXE is infected with a virus!\" (and the bell).",
    question: "The alarm, \"File C:\\DEMO.EXE is infected with a virus!\", and the question \"Remove the " +
      "virus (Y/N, default Y)?\": type Y or N into the screen and press Enter.",
    "at-start": "\"The virus sits at the start of the file. It cannot be removed. Press any key...\": " +
      "press a key on the screen.",
  };
  const meaning = $("meaning");
  function say(text) { meaning.textContent = text || ""; }
  machine.on("run-start", () => say(""));
  watch.on("dialogue", (d) => { if (d) say(kDialogueMeaning[d]); });
  watch.on("status", (s) => say(s === null ? "" : "The status line: " + kStatuses.get(s).english));
  machine.on("exit", (run) => {
    if (run.status === null && run.plan.switches.includes("/?"))
      say("The usage text: the program's switches (/NOANTI, /NOQUERY, /NOALARM, /NOCOPY) and what each " +
          "does; with /? nothing is opened or changed.");
    else if (run.exitCode === 252 && run.status === null)
      say("\"This program needs an 80386 processor or newer\": the CPU chosen is older, so the program " +
          "ended at once and changed nothing (exit code 252).");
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
  function showDrive(drive) {
    if (!drive) return;
    const built = machine.asBuilt.get("DEMO.EXE");
    const list = $("file-list");
    list.replaceChildren(el("tr", {}, el("th", {}, "C:\\"), el("th", {}, "bytes")));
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
  machine.on("drive", showDrive);
  showDrive(machine.drive);
  // The release package, where the site holds it.
  fetch("DEMO.ZIP", { method: "HEAD", cache: "no-store" })
    .then((r) => { if (r.ok) $("zip").hidden = false; }).catch(() => {});
}
