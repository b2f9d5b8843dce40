// Typing on a phone or a tablet. A touch keyboard never opens over a canvas and sends its text
// as input and composition events rather than key presses, so a tap on the screen focuses a
// text field instead, whose text goes to the program through the page's keyboard path
// (keyboard.js), and a row of buttons gives the keys a touch keyboard lacks.

export function setupTouch({ keyboard, canvas }) {
  const bar = document.getElementById("touch");
  const field = document.getElementById("typing");
  const note = document.getElementById("typing-note");
  if (!bar) return;

  // Phone keyboards put typographic marks for the plain ones they show; DOS has only the plain.
  const kPlain = { "\u2018": "'", "\u2019": "'", "\u201a": "'", "\u201c": '"', "\u201d": '"', "\u201e": '"',
                   "\u00ab": '"', "\u00bb": '"', "\u2013": "-", "\u2014": "-", "\u2212": "-", "\u2026": "...",
                   "\u00a0": " ", "\u2009": " ", "\u202f": " " };

  // The text goes out one character at a time, in order (keys typed while the emulator loads
  // wait for it); what DOS has no code for is named under the field rather than lost without a
  // word.
  const plain = (text) => [...text.normalize("NFC")].map((ch) => kPlain[ch] || ch).join("");
  function forward(text) {
    if (!text) return;
    const left = keyboard.text(plain(text));
    note.textContent = left ? "Not typed (DOS has no code for it): " + left : "";
  }

  // Text being composed by an input method stays in the field, where the person sees it, until
  // the method hands it over; then it goes out and the field is empty again.
  let composing = false;
  function flush() {
    const text = field.value;
    field.value = "";
    composing = false;
    forward(text);
  }
  field.addEventListener("compositionstart", () => { composing = true; });
  field.addEventListener("compositionend", () => { composing = false; flush(); });
  // Leaving the field ends a composition; some browsers say so only by the blur.
  field.addEventListener("blur", () => { if (field.value) flush(); });
  field.addEventListener("input", (event) => {
    if (!composing && !event.isComposing) flush();
  });
  // A paste keeps its line breaks, as Enter: a text field would drop them. It goes out as a
  // paste, with its progress and a way to cancel it.
  field.addEventListener("paste", (event) => {
    const text = event.clipboardData && event.clipboardData.getData("text/plain");
    if (typeof text !== "string") return;
    event.preventDefault();
    flush();
    keyboard.paste(plain(text));
  });

  // A tap on the screen opens the device's keyboard; a mouse click keeps focusing the screen.
  // Taking the press keeps the field focused when it already is (no keyboard closing and
  // opening again).
  let pointer = "";
  canvas.addEventListener("pointerdown", (event) => {
    pointer = event.pointerType;
    if (pointer !== "mouse") event.preventDefault();
  });
  canvas.addEventListener("click", () => {
    if (pointer !== "mouse") field.focus({ preventScroll: true });
  });

  // The buttons act on the press, without taking the focus from the field, so that the
  // device's keyboard stays open; held down, the moving and deleting keys repeat as keys do.
  const kRepeats = new Set(["ArrowLeft", "ArrowRight", "Backspace", "Delete"]);
  const kRepeatDelayMs = 450;
  const kRepeatEveryMs = 90;
  let repeat = null;
  function release(button) {
    clearTimeout(repeat);
    repeat = null;
    button.classList.remove("pressed");
  }
  function act(button) {
    // What is still being composed comes first: it was typed before the button was pressed.
    if (field.value) flush();
    if (button.dataset.key) keyboard.press(button.dataset.key);
    else forward(button.dataset.text);
  }
  for (const button of bar.querySelectorAll("button")) {
    button.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      release(button);
      button.classList.add("pressed");
      act(button);
      if (!kRepeats.has(button.dataset.key)) return;
      const again = () => { act(button); repeat = setTimeout(again, kRepeatEveryMs); };
      repeat = setTimeout(again, kRepeatDelayMs);
    });
    for (const end of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(end, () => release(button));
    // A click without a press: a screen reader or a keyboard activated the button.
    button.addEventListener("click", (event) => { if (event.detail === 0) act(button); });
  }
  bar.addEventListener("contextmenu", (event) => event.preventDefault());

  // Shown where a touch screen is (the style sheet asks), and wherever a touch arrives.
  window.addEventListener("touchstart", () => document.body.classList.add("touched"), { once: true, passive: true });
}
