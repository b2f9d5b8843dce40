// Named events between the page's modules: each module owns its state and says what changed;
// the wiring (main.js) decides what follows.

export class Emitter {
  #listeners = new Map();

  on(name, fn) {
    if (!this.#listeners.has(name)) this.#listeners.set(name, []);
    this.#listeners.get(name).push(fn);
  }

  emit(name, value) {
    for (const fn of this.#listeners.get(name) || []) {
      try {
        fn(value);
      } catch (error) {
        console.error(error);
      }
    }
  }
}
