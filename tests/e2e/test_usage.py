"""DEMO /? in DOSBox: the usage text in text mode and exit code 0, before the self-check, with
the switch alone or among other parameters; the files stay as they were.

Each case in CASES is one CTest test (python3 test_usage.py NAME)."""

import os

import dosbench as db
from dosbench import Step, expect, expect_equal

USAGE_FIRST = "DEMO "
SWITCHES = ("/NOANTI", "/NOQUERY", "/NOALARM", "/NOCOPY")


def expect_usage(text, what):
    lines = text.split(b"\r\n")
    expect(text.startswith(db.cp866(USAGE_FIRST)) and text.endswith(b"\r\n"),
           "%s: not the usage text: %r" % (what, text))
    expect(all(len(line) < 80 for line in lines), "%s: a line wider than the screen" % what)
    for word in SWITCHES + ("255",):
        expect(db.cp866(word) in text, "%s: %s missing from %r" % (what, word, text))


def case_usage_before_the_check():
    with db.Bench("usage") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        tails = ["/?", "x /? /NOANTI", "/nocopy /?", "/? /NOALARM /NOQUERY"]
        steps = [Step("DEMO.EXE " + t, stdout=True) for t in tails]
        # On the screen, in text mode; PAUSE keeps it there for the bench to look.
        steps += [Step("DEMO.EXE /NOQUERY /?"), Step("PAUSE")]
        with bench.session(steps) as s:
            def look(s):
                shot = s.wait_text(USAGE_FIRST, graphics=False)
                for word in SWITCHES:
                    expect(shot.find(" " + word + " ") is not None,
                           "%s not on the screen:\n%s" % (word, shot.text()))
                shot.save_png(os.path.join(bench.root, "usage.png"))
            s.finish(actions={len(tails) + 2: lambda s: (look(s), s.keys("space"))})
        first = s.transcript(1)
        expect_usage(first, "DEMO /?")
        for n, tail in enumerate(tails, 1):
            expect_equal(s.transcript(n), first, "usage text with %r" % tail)
            expect_equal(s.rc(n), 0, "exit code with %r" % tail)
        expect_equal(s.rc(len(tails) + 1), 0, "exit code on the screen")
        expect_equal(db.read(exe), pristine, "DEMO.EXE after /? (nothing installed)")
        expect_equal(sorted(os.listdir(d)), ["CGA.BGI", "DEMO.EXE"], "files beside DEMO.EXE")


def case_lookalikes_start_the_program():
    # Only the whole parameter /? asks for the usage: these install and reach the prompt.
    with db.Bench("usage-not") as bench:
        d = bench.drive()
        s = bench.run([Step("DEMO.EXE /?x", stdout=True), Step("DEMO.EXE ? -? //?", stdout=True)])
        installed = db.cp866("Установлена защита файла (Первый запуск)")
        expect(s.transcript(1).startswith(installed), "/?x: %r" % s.transcript(1)[:60])
        expect(s.transcript(2).startswith(db.cp866("Вирус не обнаружен")),
               "? -? //?: %r" % s.transcript(2)[:60])
        expect(not os.path.exists(os.path.join(d, "DEMO.VIR")), "a copy")


CASES = [
    case_usage_before_the_check,
    case_lookalikes_start_the_program,
]

if __name__ == "__main__":
    db.main(CASES, globals())
