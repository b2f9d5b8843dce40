// The emulator's screen on the page's canvas: each frame drawn as it comes, the canvas sized to
// the window, and the bell shown, since the page makes no sound.

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.image = null;  // the last frame, as RGBA ImageData
    this.frames = 0;
    window.addEventListener("resize", () => this.fit());
  }

  // Whole CSS pixels per pixel where they fit; otherwise (a phone held upright) the largest size
  // that fits, in whole device pixels, drawn without smoothing so that it stays sharp. A window
  // that is only too short scrolls instead, where shrinking would leave fewer device pixels than
  // the emulator has and drop columns of them.
  fit() {
    const image = this.image;
    if (!image) return;
    // 640x200 has its rows shown twice, as a monitor of the time showed them.
    const rowScale = image.height <= 240 ? 2 : 1;
    const widthFit = ((document.documentElement.clientWidth || window.innerWidth) - 24) / image.width;
    let fit = Math.min(widthFit, (window.innerHeight - 140) / (image.height * rowScale));
    const dpr = window.devicePixelRatio || 1;
    if (fit < 1 && fit * dpr < 1 && widthFit >= 1) fit = 1;
    const cssWidth = fit >= 1 ? image.width * Math.floor(fit)
                              : Math.max(1, Math.floor(image.width * fit * dpr)) / dpr;
    this.canvas.style.width = cssWidth + "px";
    this.canvas.style.height = Math.round(cssWidth * image.height * rowScale / image.width * dpr) / dpr + "px";
  }

  setSize(width, height) {
    if (!(width > 0 && height > 0)) return;
    if (this.image && this.image.width === width && this.image.height === height) return;
    this.canvas.width = width;
    this.canvas.height = height;
    this.image = this.context.createImageData(width, height);
    this.fit();
  }

  draw(rgb, rgba) {
    const image = this.image;
    if (!image) return;
    const source = rgb || rgba;
    const step = rgb ? 3 : 4;
    const target = image.data;
    for (let s = 0, t = 0; t < target.length; s += step, t += 4) {
      target[t] = source[s];
      target[t + 1] = source[s + 1];
      target[t + 2] = source[s + 2];
      target[t + 3] = 255;
    }
    this.context.putImageData(image, 0, 0);
    ++this.frames;
  }

  // The old run's picture stays until the new one draws, dimmed, so that a click shows at once
  // that it was taken.
  setSwitching(on) {
    this.canvas.classList.toggle("switching", on);
  }

  // A short flash of the screen's frame where a PC would beep.
  bell() {
    this.canvas.classList.remove("bell");
    void this.canvas.offsetWidth;  // restarts the animation
    this.canvas.classList.add("bell");
  }
}
