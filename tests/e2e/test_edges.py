"""Edges of the program's surroundings, end to end in DOSBox: the program's path under DOS 2.x
and with an environment that holds no strings, a program named DEMO.VIR, and a driver file whose
checksum is right but whose mode records are not.

Each case in CASES is one CTest test (python3 test_edges.py NAME)."""

import os

import dosbench as db
from dosbench import Step, expect, expect_equal

SEPARATOR = b"-" * 52
PROMPT = db.cp866(db.PROMPT)


def report(message):
    """What the driver writes in graphics mode, up to the prompt that Esc answers."""
    return db.cp866(message) + b"\r\n" + SEPARATOR + b"\r\n\r\n" + PROMPT


INSTALLED = report("Установлена защита файла (Первый запуск)")
CLEAN = report("Вирус не обнаружен")
NOT_INSTALLED = report("Ошибка записи ключа, защита не установлена")


def case_program_path_only_from_dos_3():
    # DOS 2.x leaves no path behind the environment (DOSBox still does, whatever version it
    # reports): the program must not trust those bytes, so it finds no file to protect.
    with db.Bench("dos2") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        s = bench.run([Step("VER SET 2 11"), Step("DEMO.EXE", stdout=True),
                       Step("VER SET 3 0"), Step("DEMO.EXE", stdout=True),
                       Step("DEMO.EXE", stdout=True)])
        expect_equal(s.transcript(2), NOT_INSTALLED, "transcript under DOS 2.11")
        expect_equal(s.rc(2), 0, "exit code under DOS 2.11")
        expect_equal(s.transcript(4), INSTALLED, "transcript under DOS 3.0")
        expect_equal(s.transcript(5), CLEAN, "transcript of the next start under DOS 3.0")
        expect(db.read(exe) != pristine, "DOS 3.0 did not install")


def case_environment_without_strings():
    # With PATH and COMSPEC gone the shell's environment holds no strings; DOS hands it to the
    # program as two zeros, the count and the path.
    with db.Bench("noenv") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        steps = [Step("DEMO.EXE", stdout=True), Step("DEMO.EXE", stdout=True)]
        batch = db.batch_for(steps).replace(
            "@ECHO OFF\r\n", "@ECHO OFF\r\nSET PATH=\r\nSET COMSPEC=\r\nSET > C:\\ENV.TXT\r\n", 1)
        with bench.session(steps, batch=batch) as s:
            s.finish()
        expect_equal(db.read(os.path.join(s.ctl, "ENV.TXT")).strip(), b"", "environment strings")
        expect_equal(s.transcript(1), INSTALLED, "transcript of the first start")
        expect_equal(s.transcript(2), CLEAN, "transcript of the second start")
        expect_equal(len(db.read(exe)), len(pristine), "length after installation")


def case_program_named_vir_makes_no_copy():
    # The shell runs no *.VIR, DOS's EXEC does (LAUNCH.EXE). Its copy name would be its own: the
    # repair must go ahead without a copy, or creating the copy would empty the program first.
    with db.Bench("vir") as bench:
        d = bench.drive(demo=False)
        vir = os.path.join(d, "DEMO.VIR")
        db.write(vir, db.built("DEMO.EXE"))
        db.write(os.path.join(d, "LAUNCH.EXE"), db.built("LAUNCH.EXE"))
        s = bench.run([Step("LAUNCH.EXE D:\\DEMO.VIR", stdout=True)], d=d)
        expect_equal(s.transcript(1), INSTALLED, "transcript of the first start")
        installed = db.read(vir)
        db.infect("append", vir)
        s = bench.run([Step("LAUNCH.EXE D:\\DEMO.VIR /NOQUERY", stdout=True)], d=d)
        alarm = db.cp866("Файл D:\\DEMO.VIR заражен вирусом !") + b"\x07\r\n"
        no_copy = db.cp866("Копия зараженного файла не сохранена\r\n")
        expect_equal(s.transcript(1), db.VIRUS_RAN + alarm + no_copy + report("Вирус удален автоматически"),
                     "transcript")
        expect_equal(s.rc(1), 0, "exit code")
        expect_equal(db.read(vir), installed, "DEMO.VIR after the repair")
        expect_equal(sorted(os.listdir(d)), ["CGA.BGI", "DEMO.VIR", "LAUNCH.EXE"], "files")


def driver_with(changes):
    """CGA.BGI as built with bytes of its mode records changed and its checksum made right."""
    bgi = bytearray(db.built("CGA.BGI"))
    for record, field, value in changes:
        bgi[16 + 16 * record + field] = value
    total = sum(bgi[16:]) & 0xFFFF
    bgi[10:12] = total.to_bytes(2, "little")
    return bytes(bgi)


def case_driver_mode_records_are_validated():
    # Field offsets in a mode record: 2 bits a pixel, 3 banks, 10 bytes a row (low byte).
    broken = {"BANKS": [(4, 3, 0)], "BITS": [(0, 2, 3)], "ROWS": [(4, 11, 0x40)]}
    with db.Bench("records") as bench:
        root = bench.folder("d")
        for name, changes in broken.items():
            bench.drive(subdir=name)
            db.write(os.path.join(root, name, "CGA.BGI"), driver_with(changes))
        bench.drive(subdir="GOOD")
        db.write(os.path.join(root, "GOOD", "CGA.BGI"), driver_with([]))
        names = list(broken) + ["GOOD"]
        s = bench.run([Step("DEMO.EXE /NOANTI", cwd="D:\\" + n, stdout=True) for n in names])
        failure = db.cp866("Контроль блокирован ключом /NOANTI\r\nОшибка при установке графического режима\r\n")
        for n, name in enumerate(broken, 1):
            expect_equal(s.transcript(n), failure, "transcript with %s" % name)
            expect_equal(s.rc(n), 0, "exit code with %s" % name)
        expect_equal(s.transcript(len(names)), report("Контроль блокирован ключом /NOANTI"),
                     "transcript with the driver file as built")


CASES = [
    case_program_path_only_from_dos_3,
    case_environment_without_strings,
    case_program_named_vir_makes_no_copy,
    case_driver_mode_records_are_validated,
]

if __name__ == "__main__":
    db.main(CASES, globals())
