"""Learns DOSBox's glyphs at test time: CALIB.EXE shows every code in known cells, first in the
640x200 graphics mode (codes 0-127; 128-255 are our own table, from the glyph dump of the
build), then in the 80x25 text mode (codes 0-255). The result is kept in the build folder only."""

import json
import os
import time

import dosbench as db
from dosbench import base, screen

CACHE = base.FONT_CACHE
DONE_MARK = ord("#")


def cell_of(code):
    # Where FontCalibration.cpp puts each code (1-based row and column).
    return 3 + code // 32, 1 + 2 * (code % 32)


def high_glyphs():
    data = db.built("highglyphs.bin")
    if len(data) != 1024:
        raise db.BenchError("glyph dump is %d bytes, not 1024" % len(data))
    return {128 + i: tuple(data[i * 8:(i + 1) * 8]) for i in range(128)}


def calibrate():
    with db.Bench("fontcal") as bench:
        d = bench.folder("d")
        db.write(os.path.join(d, "CALIB.EXE"), db.built("CALIB.EXE"))
        with bench.session([db.Step("CALIB.EXE")]) as s:
            def done(shot, kind):
                # The mark cell is drawn last.
                return shot.kind == kind and any(shot.cell_bitmap(1, 1))
            shot = s.wait_screen(lambda sh: done(sh, "graphics"), what="graphics calibration")
            time.sleep(0.1)
            shot = s.screenshot()
            if not shot.doubled():
                shot.save_png(os.path.join(bench.root, "notdoubled.png"))
                raise db.BenchError("graphics rows are not shown doubled")
            graphics = {c: shot.cell_bitmap(*cell_of(c)) for c in range(128)}
            if graphics[DONE_MARK] != shot.cell_bitmap(1, 1):
                raise db.BenchError("calibration cells misplaced")
            s.keys("space")
            shot = s.wait_screen(lambda sh: done(sh, "text"), what="text calibration")
            time.sleep(0.1)
            shot = s.screenshot()
            text = {c: shot.cell_bitmap(*cell_of(c)) for c in range(256)}
            if text[DONE_MARK] != shot.cell_bitmap(1, 1):
                raise db.BenchError("text calibration cells misplaced")
            s.keys("space")
            s.wait_exit()
    graphics.update(high_glyphs())
    return graphics, text


def load_or_calibrate(force=False, cache=CACHE, calibrate_fn=None):
    """The fonts from the cache file, or learnt by calibrate_fn (this emulator's calibrate by
    default) and kept there for the next test."""
    if not force and os.path.exists(cache):
        return screen.load_fonts(cache)
    graphics, text = (calibrate_fn or calibrate)()
    tmp = cache + ".%d" % os.getpid()
    with open(tmp, "w") as f:
        json.dump({"graphics": graphics, "text": text}, f)
    os.replace(tmp, cache)
    return db.Fonts(graphics, text)


if __name__ == "__main__":
    db.require_tools()
    fonts = load_or_calibrate(force=True)
    # Sanity: the blank, and letters that must differ.
    blank = fonts.graphics[0x20]
    assert not any(blank), "space is not blank"
    assert fonts.graphics[ord("A")] != fonts.graphics[ord("B")]
    assert any(fonts.text[ord("A")])
    print("calibrated: %s" % CACHE)
