// The page's controls and what it shows beside the screen: the next run's infection and switches,
// drive C's files, DEMO.EXE's header and protection record in hex against the file as built, one
// English sentence for what the program shows, and the downloads. Works through window.demo
// (demo.js), as a tool would.
"use strict";

(function () {
  const demo = window.demo;
  if (!demo || demo.program !== "DEMO.EXE") return;
  const $ = (id) => document.getElementById(id);
  document.body.classList.add("with-panel");

  // ---- The controls -------------------------------------------------------------------------

  const infect = $("infect");
  const switches = [...document.querySelectorAll("#switches input")];
  const buttons = [$("run-again"), $("reset")];
  function busy(promise) {
    for (const b of buttons) b.disabled = true;
    promise.catch(() => {}).then(() => { for (const b of buttons) b.disabled = false; });
  }
  $("run-again").addEventListener("click", () => {
    const plan = { infect: infect.value, switches: switches.filter((s) => s.checked).map((s) => s.value) };
    // An infection is made once, before the run it was chosen for.
    infect.value = "";
    busy(demo.run(plan));
  });
  $("reset").addEventListener("click", () => busy(demo.reset()));

  // ---- What the Russian means ---------------------------------------------------------------

  const kStatusMeaning = {
    0: "No virus found: the file's header is the one its protection record holds.",
    1: "File protection installed (first start): the program wrote its 35-byte record into DEMO.EXE.",
    "-1": "Virus removed with the user's consent: the header and the length as installed are back.",
    "-2": "Virus removed automatically, without a question (/NOQUERY or /NOALARM).",
    "-3": "Checking blocked by the /NOANTI switch: the file was not even opened.",
    "-4": "The virus sits at the start of the file, so it cannot be removed: the file is left as it is.",
    "-5": "Error writing the key: the protection is not installed (the next start tries again).",
    "-6": "File write error while removing the virus: the file could not be repaired.",
    "-7": "The program's file cannot be read: no check was made.",
    "-8": "Virus not removed, as the user chose (the answer N): the file is left as it is.",
    "-9": "The protection record is damaged: copy the program anew (nothing was changed).",
  };
  const kDialogueMeaning = {
    alarm: "The alarm: \"File C:\\DEMO.EXE is infected with a virus!\" (and the bell).",
    question: "The alarm, \"File C:\\DEMO.EXE is infected with a virus!\", and the question \"Remove the " +
      "virus (Y/N, default Y)?\": type Y or N into the screen and press Enter.",
    "at-start": "\"The virus sits at the start of the file. It cannot be removed. Press any key...\": " +
      "press a key on the screen.",
  };
  const meaning = $("meaning");
  function say(text) { meaning.textContent = text || ""; }
  demo.on("run-start", () => say(""));
  demo.on("dialogue", (d) => { if (d) say(kDialogueMeaning[d]); });
  demo.on("status", (s) => say("The status line: " + kStatusMeaning[s]));
  demo.on("run-end", (run) => {
    if (run.status === null && run.plan.switches.includes("/?"))
      say("The usage text: the program's switches (/NOANTI, /NOQUERY, /NOALARM, /NOCOPY) and what each " +
          "does; with /? nothing is opened or changed.");
  });

  // ---- Drive C as bytes ---------------------------------------------------------------------

  const kWords = ["e_magic", "e_cblp", "e_cp", "e_crlc", "e_cparhdr", "e_minalloc", "e_maxalloc", "e_ss",
                  "e_sp", "e_csum", "e_ip", "e_cs", "e_lfarlc", "e_ovno"];
  const kRecordParts = [["stored header, masked", 28], ["stored length", 4], ["installed", 1], ["mask word", 2]];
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
      record.append(el("div", {}, "Protection record, 35 bytes at " + recordOffset.toString(16).toUpperCase() + "h:"));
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
    const built = demo.asBuilt.get("DEMO.EXE");
    const list = $("file-list");
    list.replaceChildren(el("tr", {}, el("th", {}, "C:\\"), el("th", {}, "bytes")));
    const names = [...drive.keys()].sort();
    for (const name of names) list.append(el("tr", { "data-file": name }, el("td", {}, name.replace(/\//g, "\\")),
                                             el("td", {}, String(drive.get(name).length))));
    const panels = $("hex");
    panels.replaceChildren();
    for (const name of ["DEMO.EXE", "DEMO.VIR"])
      if (drive.has(name)) panels.append(filePanel(name, drive.get(name), built, demo.recordOffset));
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
  demo.on("drive", showDrive);
  showDrive(demo.drive);
  // The release package, where the site holds it.
  fetch("DEMO.ZIP", { method: "HEAD", cache: "no-store" })
    .then((r) => { if (r.ok) $("zip").hidden = false; }).catch(() => {});
})();
