"""A short scripted session of DEMO.EXE in DOSBox under a private Xvfb (scripts/run-demo.sh
without a display): screenshots of each stage and the transcript of a redirected start."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testbench"))

import dosbench as db  # noqa: E402
import fontcal  # noqa: E402
from dosbench import screen  # noqa: E402

PROMPT = db.PROMPT
# A session started before any test run: the fonts are learnt from DOSBox on first need.
screen.learn_fonts_with(fontcal.load_or_calibrate)


def main(out):
    db.require_tools()
    os.makedirs(out, exist_ok=True)
    with db.Bench("demo-session") as bench:
        d = bench.drive()
        steps = [db.Step("DEMO.EXE"), db.Step("DEMO.EXE", stdout=True)]
        with bench.session(steps) as s:
            def first(s):
                shot = s.wait_screen(s.at_prompt, what="the prompt")
                shot.save_png(os.path.join(out, "1-first-start.png"))
                s.type("abc 12 3.5")
                s.wait_screen(lambda sh: sh.find("abc 12 3.5") is not None, what="the typed line")
                s.keys("Return")
                s.wait_screen(lambda sh: sh.find("3.5000") is not None and sh.bar() is not None,
                              what="the echo")
                for code in "Привет".encode("cp866"):
                    s.alt_code(code)
                s.type(" -5 -1.5")
                s.wait_screen(lambda sh: sh.find("-1.5") is not None, what="the Cyrillic line")
                s.keys("Home", "Right", "Right")
                s.wait_screen(lambda sh: sh.bar() == (32, 7), what="the bar moved home")
                s.screenshot().save_png(os.path.join(out, "2-editing.png"))
                s.keys("Return")
                shot = s.wait_screen(lambda sh: sh.find("-1.5000") is not None and sh.bar() is not None,
                                     what="the second echo")
                shot.save_png(os.path.join(out, "3-echo.png"))
                with open(os.path.join(out, "screen.txt"), "w") as f:
                    f.write(shot.text() + "\n")
                s.end_step()

            def second(s):
                s.wait_screen(s.at_prompt, what="the second start's bar")
                s.type("word 7 0.125")
                s.wait_screen(lambda sh: sh.bar() == (13, 1), what="the line typed")
                s.keys("Return")
                # Redirected, nothing moves the BIOS cursor: the next line starts where this
                # one ended, so there is nothing new to wait for on the screen.
                time.sleep(0.5)
                s.end_step()

            s.finish(actions={1: first, 2: second})
        transcript = s.transcript(2)
        with open(os.path.join(out, "transcript-cp866.txt"), "wb") as f:
            f.write(transcript)
        with open(os.path.join(out, "transcript.txt"), "w", encoding="utf-8") as f:
            f.write(transcript.decode("cp866").replace("\r\n", "\n"))
        with open(os.path.join(out, "exit-codes.txt"), "w") as f:
            f.write("first start: %d\nsecond start: %d\n" % (s.rc(1), s.rc(2)))
    print("session written to %s:" % out)
    for name in sorted(os.listdir(out)):
        print("  " + name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "demo-session")
