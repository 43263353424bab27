#!/usr/bin/env python3
"""Whole-process page export, as a user waits for it.

Runs the built reader's image export (KelvaneReaderPer FILE /e dpi=200
format=png dir=OUT) on corpus documents and, alternately with it, the
yardstick `mutool draw -r 200 -o OUT/%d.png` on the corpus's 5-page
Test.pdf. Prints, for each case, the minimum and median wall time of the
reader and of mutool, their ratio (pair by pair, median), the time per page
and the reader's peak memory. Not a test: it never fails on a figure.

  bench/whole_process_export.py BUILD_DIR [--runs N] [--corpus DIR]

Cases: 999.ofd (5 pages) on every processor and on one (pinned with
taskset), zsbk.ofd (2 pages), y.ofd (1 page, six font files shared by
many font IDs), and a 500-page package made from page 2 of
999.ofd on every processor, four and one. Skips what the corpus lacks.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

CONVERTER = "ofd/ofdrw/ofdrw-converter/src/test/resources"


def run_once(command, out_dir):
    """Wall seconds and peak resident kilobytes of one run into a fresh folder."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 1):
        sys.exit(f"{command[0]} ended with {process.returncode}")
    return wall, usage.ru_maxrss


def make_repeated_package(source, target, copies):
    """A package whose pages are `copies` copies of the source's second page."""
    with zipfile.ZipFile(source) as zin:
        document = zin.read("Doc_0/Document.xml").decode("utf-8-sig")
        page = zin.read("Doc_0/Pages/Page_1/Content.xml")
        pages = "".join(
            f'<ofd:Page ID="{100000 + i}" BaseLoc="Pages/Page_{i}/Content.xml"/>' for i in range(copies))
        document = re.sub(r"<ofd:Pages>.*?</ofd:Pages>", f"<ofd:Pages>{pages}</ofd:Pages>", document,
                          flags=re.S)
        document = re.sub(r"<ofd:MaxUnitID>\d+</ofd:MaxUnitID>",
                          f"<ofd:MaxUnitID>{100000 + copies}</ofd:MaxUnitID>", document)
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
            for item in zin.infolist():
                if item.filename.startswith("Doc_0/Pages/") or item.filename == "Doc_0/Document.xml":
                    continue
                zout.writestr(item, zin.read(item.filename))
            zout.writestr("Doc_0/Document.xml", document)
            for i in range(copies):
                zout.writestr(f"Doc_0/Pages/Page_{i}/Content.xml", page)


def describe(name, pages, reader, mutool, peaks):
    ratios = [r / m for r, m in zip(reader, mutool)]
    median = statistics.median(reader)
    print(f"{name:34} reader min {min(reader) * 1000:8.1f} ms  median {median * 1000:8.1f} ms"
          f"  ({median * 1000 / pages:6.1f} ms/page)  peak {max(peaks) / 1024:6.1f} MB"
          f" | mutool min {min(mutool) * 1000:7.1f} ms  median {statistics.median(mutool) * 1000:7.1f} ms"
          f" | ratio {statistics.median(ratios):5.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "..", "..", "shared", "corpus"))
    args = parser.parse_args()

    reader = os.path.join(args.build, "app", "KelvaneReaderPer")
    if not os.access(reader, os.X_OK):
        sys.exit(f"no reader at {reader}")
    mutool = shutil.which("mutool")
    pdf = os.path.join(args.corpus, "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf")
    ofd999 = os.path.join(args.corpus, CONVERTER, "999.ofd")
    zsbk = os.path.join(args.corpus, CONVERTER, "zsbk.ofd")
    yofd = os.path.join(args.corpus, CONVERTER, "y.ofd")
    if not mutool or not os.path.exists(pdf) or not os.path.exists(ofd999):
        print("skipped: mutool or the corpus is not there")
        return
    cores = len(os.sched_getaffinity(0))
    env_note = f"{cores} processors"
    work = tempfile.mkdtemp(prefix="kr-bench-")
    try:
        many = os.path.join(work, "many.ofd")
        make_repeated_package(ofd999, many, 500)
        out = os.path.join(work, "out")
        mutool_command = [mutool, "draw", "-q", "-r", "200", "-o", os.path.join(out, "%d.png"), pdf]

        def export(source, cpus=None):
            command = [reader, source, "/e", "dpi=200", "format=png", f"dir={out}"]
            return (["taskset", "-c", cpus] if cpus else []) + command

        cases = [("999.ofd, all processors", 5, export(ofd999), args.runs),
                 ("999.ofd, one worker", 5, export(ofd999, "0"), args.runs)]
        if os.path.exists(zsbk):
            cases.append(("zsbk.ofd, all processors", 2, export(zsbk), args.runs))
        if os.path.exists(yofd):
            cases.append(("y.ofd, all processors", 1, export(yofd), args.runs))
        cases += [("500 pages, all processors", 500, export(many), 3),
                  ("500 pages, 4 workers", 500, export(many, "0-3"), 3),
                  ("500 pages, one worker", 500, export(many, "0"), 1)]
        print(f"whole process, 200 dpi PNG, {env_note}; mutool: Test.pdf, 5 pages")
        for name, pages, command, runs in cases:
            run_once(command, out)  # warm the page cache
            reader_times, mutool_times, peaks = [], [], []
            for _ in range(runs):
                wall, peak = run_once(command, out)
                reader_times.append(wall)
                peaks.append(peak)
                mutool_times.append(run_once(mutool_command, out)[0])
            describe(name, pages, reader_times, mutool_times, peaks)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
