// A page opened as a file: browsers load no ES module from file://, so the page's own code never
// runs there and the line under the screen would say "Loading" for ever. This one classic
// script, which browsers still run from a file, says instead what to do.
"use strict";
if (location.protocol === "file:") {
  document.addEventListener("DOMContentLoaded", function () {
    document.getElementById("state").textContent =
      "This page was opened as a file, and browsers load neither its code nor the emulator from a file: " +
      "serve this folder, e.g. with \u201cpython3 -m http.server -b 127.0.0.1 8000\u201d in it, and open " +
      "http://127.0.0.1:8000/.";
  });
}
