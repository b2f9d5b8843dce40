// The keyboard: what the page types becomes GLFW key events (the codes the emulator takes), CP866
// letters become Alt and keypad digits, and everything goes out through one paced queue.
//
// The queue holds keys, each its presses and releases; they leave one event at a time with a
// pause between them, so that the emulated keyboard sees every press and release as its own
// event. Nothing is dropped: keys typed before the emulator runs wait for it. A paste is a job of
// its own in the queue, with progress and a way to cancel it; Esc and the page's controls jump
// the queue.
import { Emitter } from "./emitter.js";

// GLFW key codes.
const K = { shift: 340, ctrl: 341, alt: 342, kp0: 320 };
export const kSpecial = {
  Escape: 256, Enter: 257, NumpadEnter: 257, Tab: 258, Backspace: 259, Insert: 260,
  Delete: 261, ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266,
  PageDown: 267, Home: 268, End: 269,
  F1: 290, F2: 291, F3: 292, F4: 293, F5: 294, F6: 295, F7: 296, F8: 297, F9: 298, F10: 299,
  F11: 300, F12: 301,
};

// The key that takes the focus out of the screen to the page's next control (browsers use F6
// to move between the parts of a window; the program ignores it).
export const kLeaveKey = "F6";

// What the line editor takes behind its 29-character prompt on an 80-column row: a pasted line
// longer than this is cut, rather than refused character by character.
export const kLineRoom = 50;

// Printable ASCII as the US keyboard gives it: the key, and whether Shift is held.
const kAscii = new Map();
{
  const plain = "`1234567890-=[]\\;',./";
  const shifted = "~!@#$%^&*()_+{}|:\"<>?";
  for (let i = 0; i < plain.length; ++i) {
    kAscii.set(plain[i], [plain.charCodeAt(i), false]);
    kAscii.set(shifted[i], [plain.charCodeAt(i), true]);
  }
  for (let c = 0; c < 26; ++c) {
    kAscii.set(String.fromCharCode(97 + c), [65 + c, false]);
    kAscii.set(String.fromCharCode(65 + c), [65 + c, true]);
  }
  kAscii.set(" ", [32, false]);
}

// The letters and signs of CP866 above 127 that a keyboard types, by Unicode code point.
export function cp866(ch) {
  const u = ch.codePointAt(0);
  if (u >= 0x410 && u <= 0x43f) return u - 0x410 + 0x80;
  if (u >= 0x440 && u <= 0x44f) return u - 0x440 + 0xe0;
  const rest = { 0x401: 0xf0, 0x451: 0xf1, 0x404: 0xf2, 0x454: 0xf3, 0x407: 0xf4, 0x457: 0xf5,
                 0x40e: 0xf6, 0x45e: 0xf7, 0xb0: 0xf8, 0x2219: 0xf9, 0xb7: 0xfa, 0x221a: 0xfb,
                 0x2116: 0xfc, 0xa4: 0xfd, 0x25a0: 0xfe };
  return rest[u] || 0;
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

// Events for one character typed on the page, or null if DOS has no code for it. A line break
// is Enter, a tab is Tab.
function charEvents(ch) {
  if (ch === "\n") return press(kSpecial.Enter, []);
  if (ch === "\t") return press(kSpecial.Tab, []);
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

const kKeyGapMs = 12;

export class Keyboard extends Emitter {
  #units = [];     // keys waiting: { events, next, job }
  #sink = null;    // (code, down) => void, while an emulator takes keys
  #timer = null;
  #paste = null;   // the paste going out: { total, sent }

  // The emulator that takes the keys from now on; keys typed before it wait for it.
  attach(sink) {
    this.#sink = sink;
    this.#pump();
  }
  detach() {
    this.#sink = null;
  }
  get attached() {
    return this.#sink !== null;
  }
  // Keys still waiting to go out.
  get waiting() {
    return this.#units.length;
  }
  // Drops every waiting key (a new run starts on a fresh machine).
  clear() {
    this.cancelPaste();
    this.#units.length = 0;
  }

  #queue(events, { urgent = false, job = null } = {}) {
    const unit = { events, next: 0, job };
    // An urgent key goes behind the one being sent, whose release must follow its press.
    if (urgent) this.#units.splice(this.#units.length && this.#units[0].next > 0 ? 1 : 0, 0, unit);
    else this.#units.push(unit);
    if (!this.#sink) this.emit("waiting", this.#units.length);
    this.#pump();
  }

  #pump() {
    if (this.#timer !== null || !this.#sink || this.#units.length === 0) return;
    const unit = this.#units[0];
    const [code, down] = unit.events[unit.next++];
    this.#sink(code, down);
    if (unit.next === unit.events.length) {
      this.#units.shift();
      if (unit.job) this.#advancePaste(unit.job);
    }
    this.#timer = setTimeout(() => {
      this.#timer = null;
      if (this.#units.length) this.#pump();
      else this.emit("idle");
    }, kKeyGapMs);
  }

  // Resolves once every key queued so far has gone out.
  idle() {
    return new Promise((resolve) => {
      const check = () => (this.#units.length === 0 && this.#timer === null ? resolve() : setTimeout(check, 5));
      check();
    });
  }

  // A named key (kSpecial), e.g. "Escape". Esc jumps the queue and ends a paste: it is how a
  // person stops what is going on.
  press(name) {
    if (kSpecial[name] === undefined) throw new Error("no key " + name);
    const urgent = name === "Escape";
    if (urgent) this.cancelPaste();
    this.#queue(press(kSpecial[name], []), { urgent });
  }

  // Text as typed: returns the characters that DOS has no code for, which are left out.
  text(text) {
    let left = "";
    for (const ch of text.replace(/\r\n?/g, "\n")) {
      const events = charEvents(ch);
      if (events) this.#queue(events);
      else left += ch;
    }
    return left;
  }

  // Typing for tools: characters and names of keys in braces, e.g. "abc{Enter}"; resolves once
  // the keys are out.
  type(text) {
    for (const part of text.match(/\{[A-Za-z0-9]+\}|./gsu) || []) {
      if (part.length > 1 && part[0] === "{") {
        const name = part.slice(1, -1);
        if (kSpecial[name] === undefined) throw new Error("no key " + name);
        this.#queue(press(kSpecial[name], []));
      } else {
        const events = charEvents(part);
        if (!events) throw new Error("no DOS code for " + JSON.stringify(part));
        this.#queue(events);
      }
    }
    return this.idle();
  }

  // A pasted text: lines longer than the line editor takes are cut to what it takes. Says what
  // it left out and how far it is ("paste" events: { sent, total, cut, left, done, cancelled }).
  paste(text) {
    this.cancelPaste();
    const lines = text.replace(/\r\n?/g, "\n").split("\n");
    let cut = 0;
    let left = "";
    const units = [];
    lines.forEach((line, i) => {
      const chars = [...line];
      if (chars.length > kLineRoom) {
        ++cut;
        chars.length = kLineRoom;
      }
      if (i < lines.length - 1) chars.push("\n");
      for (const ch of chars) {
        const events = charEvents(ch);
        if (events) units.push(events);
        else left += ch;
      }
    });
    const job = { total: units.length, sent: 0, cut, left, done: false, cancelled: false };
    if (units.length === 0) {
      job.done = true;
      this.emit("paste", { ...job });
      return job;
    }
    this.#paste = job;
    for (const events of units) this.#queue(events, { job });
    this.emit("paste", { ...job });
    return job;
  }

  #advancePaste(job) {
    ++job.sent;
    if (job.sent === job.total) {
      job.done = true;
      if (this.#paste === job) this.#paste = null;
    }
    // Progress a few times a second is enough to read; the last one always.
    if (job.done || job.sent % 8 === 0) this.emit("paste", { ...job });
  }

  get pasting() {
    return this.#paste !== null;
  }

  cancelPaste() {
    const job = this.#paste;
    if (!job) return;
    this.#paste = null;
    job.cancelled = true;
    this.#units = this.#units.filter((u) => u.job !== job || u.next > 0);
    this.emit("paste", { ...job });
  }

  // Keys pressed on the page while `target` has the focus. The leave key moves the focus on;
  // Ctrl+V and Shift+Insert are left to the browser, which pastes (see listenPaste).
  listen(target) {
    target.addEventListener("keydown", (event) => {
      if (event.key === kLeaveKey && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        this.emit("leave", event.shiftKey ? -1 : 1);
        return;
      }
      const pasteKey = (event.ctrlKey && !event.altKey && event.code === "KeyV") ||
        (event.shiftKey && event.key === "Insert");
      if (pasteKey || event.metaKey) return;
      // A key that an input method takes for its text reaches the program as that text, once
      // composed (touch.js), not as itself.
      if (event.isComposing || event.keyCode === 229) return;
      const events = this.#eventsOf(event);
      if (!events) return;
      event.preventDefault();
      if (event.key === "Escape") {
        this.cancelPaste();
        this.#queue(events, { urgent: true });
      } else {
        this.#queue(events);
      }
    });
    target.addEventListener("paste", (event) => {
      const text = event.clipboardData && event.clipboardData.getData("text/plain");
      if (typeof text !== "string") return;
      event.preventDefault();
      this.paste(text);
    });
  }

  #eventsOf(event) {
    const mods = [];
    // AltGr types a character of the layout (some systems report it as Ctrl and Alt).
    const altGr = event.getModifierState && event.getModifierState("AltGraph");
    if (event.ctrlKey && !altGr) mods.push(K.ctrl);
    if (event.altKey && !altGr) mods.push(K.alt);
    const special = specialKey(event);
    if (special !== undefined) {
      if (event.shiftKey) mods.unshift(K.shift);
      return press(special, mods);
    }
    if (event.key.length <= 2 && [...event.key].length === 1) {
      if (mods.length === 0) return charEvents(event.key);
      // Ctrl or Alt with a letter: the letter's own key, whatever the layout.
      if (/^Key[A-Z]$/.test(event.code)) return press(event.code.charCodeAt(3), mods);
    }
    return null;
  }
}
