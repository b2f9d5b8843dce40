"""Line input in the CGA graphics mode, end to end in DOSBox: the screen layout in our Cyrillic
glyphs, the editing keys, CP866 input through Alt and the keypad, the blinking bar, the right
edge, scrolling, the echo columns and the end with Esc.

Each case in CASES is one CTest test (python3 test_input.py NAME). With E2E_SCREENSHOTS set
to a folder, the layout case saves its screens there as PNG (docs/ of the repository)."""

import os
import time

import dosbench as db
from dosbench import Step, expect, expect_equal

PROMPT = db.PROMPT
START = 30          # the line starts behind the 29-character prompt
ROOM = 50           # characters the editor accepts in a line behind the prompt (up to column 79)
SEPARATOR = "-" * 52
INSTALLED = "Установлена защита файла (Первый запуск)"


def shots_folder():
    return os.environ.get("E2E_SCREENSHOTS")


class Editor:
    """Drives one DEMO.EXE session at its prompt and checks what the screen shows."""

    def __init__(self, s):
        self.s = s
        self.row = 4
        self.shot = s.wait_screen(s.at_prompt, what="the first prompt")

    def wait_line(self, text, column, row=None, what=None):
        """Waits until the edited row shows the prompt, then text, blanks behind it, and the bar
        under `column`."""
        row = row or self.row

        def ok(shot):
            return shot.graphics and shot.bar() == (column, row) and \
                shot.row_is(row, db.cp866(PROMPT) + db.cp866(text))
        self.shot = self.s.wait_screen(ok, what=what or "line %r with the bar at column %d" % (text, column))
        return self.shot

    def type(self, text, column_after):
        """Types text in chunks that the BIOS buffer holds, waiting for each to be taken."""
        for i in range(0, len(text), 10):
            self.s.type(text[i:i + 10])
            self.wait_bar(column_after - len(text) + min(i + 10, len(text)))

    def wait_bar(self, column, row=None):
        row = row or self.row
        self.shot = self.s.wait_screen(lambda sh: sh.graphics and sh.bar() == (column, row),
                                       what="the bar at column %d, row %d" % (column, row))
        return self.shot

    def enter(self, echo):
        """Enter: the line is echoed two rows down, the next prompt follows."""
        self.s.keys("Return")
        echo_row = min(self.row + 2, 24)
        next_row = min(self.row + 3, 25)

        def ok(shot):
            return shot.graphics and shot.row_is(echo_row, echo) and shot.bar() == (START, next_row)
        self.shot = self.s.wait_screen(ok, what="echo %r on row %d" % (echo, echo_row))
        expect(self.shot.row_is(next_row, PROMPT), "next prompt on row %d:\n%s" % (next_row, self.shot.text()))
        self.row = next_row
        return self.shot


def echo(word, integer, real):
    return "%s%10s%10s" % (word, integer, real)


def session(bench, steps=None):
    bench.drive()
    return bench.session(steps or [Step("DEMO.EXE"), Step("PAUSE")])


def look_after_exit(s):
    """PAUSE holds the screen after DEMO.EXE ended: the start video mode must be back."""
    shot = s.wait_screen(lambda sh: sh.text_mode, what="text mode after Esc")
    expect(shot.find("Строка") is None, "the prompt survived the end:\n" + shot.text())
    s.keys("space")


# ---------------------------------------------------------------------------------------------

def case_layout_and_echo_columns():
    with db.Bench("layout") as bench:
        with session(bench) as s:
            ed = Editor(s)
            shot = ed.shot
            # Our glyphs: the status line, the separator and the prompt in Cyrillic, drawn from the
            # program's own table (codes 128-255), compared pixel for pixel.
            expect(shot.row_is(1, INSTALLED), "status row:\n" + shot.text())
            expect(shot.row_is(2, SEPARATOR), "separator row:\n" + shot.text())
            expect(shot.row_is(3, ""), "empty row:\n" + shot.text())
            expect(shot.row_is(4, PROMPT), "prompt row:\n" + shot.text())
            expect(shot.bar() is None or shot.bar() == (START, 4), "bar away from the line start")
            for row in range(5, 26):
                expect(shot.row_is(row, ""), "row %d not empty:\n%s" % (row, shot.text()))
            if shots_folder():
                ed.wait_bar(START).save_png(os.path.join(shots_folder(), "start.png"))
            lines = [
                ("abc 12 3.5", echo("abc", 12, "3.5000")),
                ("x -5 -1.5", echo("x", -5, "-1.5000")),
                # A bad integer stops the scan: 0, and the real of the line before.
                ("abc 12x 3.5", echo("abc", 0, "-1.5000")),
                ("abc 7 x", echo("abc", 7, "0.0000")),
                ("abc,,2.5", echo("abc", 7, "2.5000")),
                ("", echo("", 7, "2.5000")),
                ("w 32767 99999.99995", echo("w", 32767, "100000.0000")),
            ]
            for text, want in lines:
                ed.type(text, START + len(text))
                ed.wait_line(text, START + len(text))
                ed.enter(want)
            if shots_folder():
                ed.type("Esc ends", START + 8)
                ed.wait_line("Esc ends", START + 8).save_png(os.path.join(shots_folder(), "session.png"))
                s.keys(*["BackSpace"] * 8)
                ed.wait_line("", START)
            s.end_step()
            s.finish(actions={2: look_after_exit})
        expect_equal(s.rc(1), 0, "exit code after Esc")


def case_editing_keys():
    with db.Bench("editing") as bench:
        with session(bench) as s:
            ed = Editor(s)
            k = s.keys
            # Insert in the middle: abc, two left, x.
            ed.type("abc", START + 3)
            k("Left", "Left", "x")
            ed.wait_line("axbc", START + 2)
            # Backspace in the middle: the x goes, the freed cell at the end is blank again.
            k("BackSpace")
            ed.wait_line("abc", START + 1)
            # Del in the middle, then Del at the end (nothing), Right at the end (nothing).
            k("Delete")
            ed.wait_line("ac", START + 1)
            k("End", "Delete", "Right")
            ed.wait_line("ac", START + 2)
            # Home, Left at the start and Backspace at the start change nothing; typing inserts.
            k("Home", "Left", "BackSpace", "z")
            ed.wait_line("zac", START + 1)
            # Del at the start, End, append at the end.
            k("Home", "Delete", "End", "q")
            ed.wait_line("acq", START + 3)
            # Enter inside the line takes the whole line.
            k("Home", "Right")
            ed.wait_line("acq", START + 1)
            ed.enter(echo("acq", 0, "0.0000"))

            # Overwrite (Ins): in the middle one cell changes, at the end it appends.
            ed.type("abc", START + 3)
            k("Insert", "Left", "Left", "x")
            ed.wait_line("axc", START + 2)
            k("End", "d")
            ed.wait_line("axcd", START + 4)
            k("Home", "1", "2")
            ed.wait_line("12cd", START + 2)
            ed.enter(echo("12cd", 0, "0.0000"))
            # The mode carries over to the next line; Ins brings back insert.
            ed.type("abc", START + 3)
            k("Home", "z")
            ed.wait_line("zbc", START + 1)
            k("Insert", "y")
            ed.wait_line("zybc", START + 2)
            # Backspace and Del on an empty line, End on it.
            k("Home", *["Delete"] * 4)
            ed.wait_line("", START)
            k("BackSpace", "Delete", "End")
            ed.wait_line("", START)
            ed.enter(echo("", 0, "0.0000"))
            # Esc with text typed: the text is dropped and the program ends.
            ed.type("zz 1", START + 4)
            k("Left")
            s.end_step()
            s.finish(actions={2: look_after_exit})
        expect_equal(s.rc(1), 0, "exit code after Esc")


def case_cp866_through_alt_and_keypad():
    word = "Привет"
    with db.Bench("cp866") as bench:
        with session(bench) as s:
            ed = Editor(s)
            for i, code in enumerate(word.encode("cp866")):
                s.alt_code(code)
                ed.wait_bar(START + i + 1)
            # Box drawing, shading, Ё and the last code, typed the same way.
            extra = bytes([0xC9, 0xCD, 0xBB, 0xB1, 0xF0, 0xF1, 0xFF, 0x20, 0x31])
            for i, code in enumerate(extra):
                s.alt_code(code)
                ed.wait_bar(START + len(word) + i + 1)
            line = word.encode("cp866") + extra
            ed.wait_line(line, START + len(line))
            ed.enter(db.cp866(word + "╔═╗▒Ёё") + b"\xff" + echo("", 1, "0.0000").encode())
            if shots_folder():
                ed.shot.save_png(os.path.join(shots_folder(), "cyrillic.png"))
            s.finish(actions={2: look_after_exit})


def case_bar_blinks_on_the_right_pixel_rows():
    with db.Bench("blink") as bench:
        with session(bench) as s:
            ed = Editor(s)
            ed.type("ab", START + 2)
            for column in (START + 2, START):  # behind the text, then on a letter
                if column == START:
                    s.keys("Home")
                on = ed.wait_bar(column)
                off = s.wait_screen(lambda sh: sh.graphics and sh.bar() is None and not sh.unknown_cells(),
                                    what="the bar switched off")
                on = ed.wait_bar(column)
                # The only difference: the cell's bottom pixel row and the top pixel row of the
                # cell below, each shown on two window lines, over the cell's eight pixels.
                lines = set()
                for y in range(on.height):
                    for x in range(on.width):
                        if on.lit(x, y) != off.lit(x, y):
                            expect((column - 1) * 8 <= x < column * 8, "bar pixel outside its cell: x=%d" % x)
                            lines.add(y)
                top = (ed.row - 1) * 8
                want = {2 * (top + 7), 2 * (top + 7) + 1, 2 * (top + 8), 2 * (top + 8) + 1}
                expect_equal(lines, want, "window lines of the bar at column %d" % column)
            # About 200 ms each way: it keeps showing and hiding while the program waits.
            changes, last, start = 0, None, time.time()
            while changes < 4 and time.time() < start + 10:
                state = s.screenshot().bar() is not None
                if last is not None and state != last:
                    changes += 1
                last = state
            expect(changes >= 4, "the bar changed %d times in 10 s" % changes)
            s.finish(actions={2: look_after_exit})


def case_right_edge_refused_with_bell():
    def letters(n):
        return "".join(chr(ord("a") + i % 26) for i in range(n))

    with db.Bench("edge") as bench:
        bench.drive()
        # With output redirected nothing reaches the screen, so the line starts where the BIOS
        # cursor stands after the mode switch: column 1 of row 1, with room for 79 characters.
        steps = [Step("DEMO.EXE"), Step("DEMO.EXE", stdout=True)]
        with bench.session(steps) as s:
            def fill(s, start, row, check_screen):
                ed = Editor(s)
                ed.row = row
                room = 80 - start
                ed.type(letters(room), start + room)
                s.type("X")          # one more: refused
                s.keys("Left", "Y")  # inserting into a full line: refused as well
                s.keys("End")
                shot = ed.wait_bar(start + room)
                time.sleep(0.3)
                shot = ed.wait_bar(start + room)
                if check_screen:
                    expect(shot.row_is(row, PROMPT + letters(room)), "full line:\n" + shot.text())
                    expect(shot.row_is(row + 1, ""), "the line wrapped:\n" + shot.text())
                    # Refused characters cost no time: eleven of them and Enter at typing speed,
                    # and the echo follows as after any line (the BIOS's BEL held each for a
                    # third of a second). The time is a figure, not a limit.
                    s.type("X" * 11)
                    typed = time.time()
                    shot = ed.enter(echo(letters(room), 0, "0.0000"))
                    print("FIGURE: 11 refused characters, Enter to echo %.0f ms" % (1000 * (time.time() - typed)))
                s.end_step()
            s.finish(actions={1: lambda s: fill(s, START, 4, True), 2: lambda s: fill(s, 1, 1, False)})
        # The bell is the speaker's: nothing of it goes to the standard output.
        want = db.cp866(PROMPT) + letters(79).encode()
        got = s.transcript(2)
        expect(got.endswith(want), "transcript ends with %r, not with %r" % (got[-90:], want[-90:]))


def row_of_tabs(s, ed):
    """Tabs typed into an empty line behind the prompt: six reach column 73 and the seventh is
    refused; letters then fill the row up to its last column but one, and the bar stands in the
    last. Nothing scrolls, and the row below stays empty."""
    s.keys(*["Tab"] * 7)
    ed.wait_bar(73)
    s.type("y" * 8)
    shot = ed.wait_line(" " * 43 + "y" * 7, 80)
    expect(shot.row_is(1, INSTALLED), "the screen scrolled:\n" + shot.text())
    expect(shot.row_is(ed.row + 1, ""), "the row below is not empty:\n" + shot.text())
    return shot


def case_control_characters_stay_on_the_row():
    # Tab, BEL (Alt+7), Ctrl-J (LF) and Ctrl-C, which DOSBox delivers as the character 03h (a real
    # DOS could notice the break during console output), are stored in the line as typed. On the
    # screen a Tab takes the blanks up to the next multiple of 8 columns, BEL and LF, which the
    # console would act on, show as ^G and ^J, and the editor counts those cells: the line stays
    # on its row, the bar follows the cells, and a row of Tabs stops at the right edge.
    with db.Bench("control") as bench:
        bench.drive()
        steps = [Step("DEMO.EXE"), Step("DEMO.EXE", stdout=True)]
        with bench.session(steps) as s:
            def typed(s, ed):
                s.type("a")
                s.keys("Tab")
                s.alt_code(7)
                s.keys("ctrl+j", "ctrl+c")
                s.type("c 1")

            def on_screen(s):
                ed = Editor(s)
                typed(s, ed)
                # a at 30, the Tab's blanks at 31-32, ^G at 33-34, ^J at 35-36, 03h at 37
                ed.wait_line("a  ^G^J\x03c 1", START + 11)
                s.keys(*["Left"] * 5)
                ed.wait_bar(START + 5)  # on the ^J
                s.keys(*["BackSpace"] * 3)  # the cells of the Tab and of ^G do not stay behind
                ed.wait_line("^J\x03c 1", START + 0)
                s.keys(*["Delete"] * 5)
                ed.wait_line("", START)
                shot = row_of_tabs(s, ed)
                if shots_folder():
                    shot.save_png(os.path.join(shots_folder(), "tabs.png"))
                s.end_step()

            def redirected(s):
                ed = Editor.__new__(Editor)  # nothing of the line reaches the screen
                ed.s, ed.row = s, 1
                typed(s, ed)
                ed.wait_bar(1 + 16)  # from column 1 the Tab takes 7 cells
                s.keys("Return")
                time.sleep(0.5)
                s.end_step()
            s.finish(actions={1: on_screen, 2: redirected})
        line = b"a\t\x07\n\x03c 1"
        shown = b"a" + b" " * 7 + b"^G^J\x03c 1"
        want = (db.cp866(PROMPT) + shown + b"\r\n\r\n" + line[:6] + echo("", 1, "0.0000").encode()
                + b"\r\n" + db.cp866(PROMPT))
        head = db.cp866("Вирус не обнаружен") + b"\r\n" + SEPARATOR.encode() + b"\r\n\r\n"
        expect_equal(s.transcript(2), head + want, "transcript: the echo holds the line as typed")
        expect_equal(s.rc(1), 0, "exit code")
        expect_equal(s.rc(2), 0, "exit code")


def case_scrolling_after_25_rows():
    with db.Bench("scroll") as bench:
        with session(bench) as s:
            ed = Editor(s)
            count = 9
            for i in range(1, count + 1):
                word = "line%d" % i
                ed.type(word, START + len(word))
                ed.enter(echo(word, 0, "0.0000"))
            shot = ed.shot
            # Rows from the bottom: prompt, echo of the last line, empty, the last line ...
            want = {25: PROMPT, 24: echo("line9", 0, "0.0000"), 23: "", 22: PROMPT + "line9",
                    21: echo("line8", 0, "0.0000"), 20: "", 19: PROMPT + "line8"}
            for row, text in want.items():
                expect(shot.row_is(row, text), "row %d should read %r:\n%s" % (row, text, shot.text()))
            expect(shot.find(INSTALLED) is None, "the status line should have scrolled away")
            # Every row moved up by whole text rows: 4 + 3 * 9 = 31, six rows off the top.
            expect(shot.row_is(1, PROMPT + "line2"), "top row:\n" + shot.text())
            s.finish(actions={2: look_after_exit})


CASES = [
    case_layout_and_echo_columns,
    case_editing_keys,
    case_cp866_through_alt_and_keypad,
    case_bar_blinks_on_the_right_pixel_rows,
    case_right_edge_refused_with_bell,
    case_control_characters_stay_on_the_row,
    case_scrolling_after_25_rows,
]

if __name__ == "__main__":
    db.main(CASES, globals())
