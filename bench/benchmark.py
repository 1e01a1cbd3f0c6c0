"""Times a generator run, by default and at --jobs=1, 2, 4 and 8, against
the floors of writing and of reading its set (the set's bytes from memory
written as a run writes them, on one thread and on 8 at once, and the set
read back, by the floors program), against copying the set just written and
against the fprintf writer, alternating the contenders, each into a fresh
empty folder; a run at --jobs=1 on the AVX2 path (QUORVANDEL_ISA=avx2);
--test 20; --list against sha256sum of the set's files; and --verify (of the
set and of its CR LF form) and --validate of the finished set, by default
and at --jobs=1. A contender's name ends in -jN for --jobs=N.

Usage: benchmark.py GENERATOR FPRINTF_WRITER PEAK_RSS BREAKDOWN FLOORS [REPETITIONS]
"""
import filecmp
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time


def timed(argv, cwd, out=None, env=None):
    """Runs argv in cwd, its standard output into file out if given, with
    env added to the environment; returns the seconds it took."""
    with open(out, "wb") if out else open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        status = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, **env) if env else None).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} exited {status}")
    return seconds


def floor(argv):
    """The seconds that the floors program reports for its timed part alone."""
    out = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True, check=True)
    return float(out.stdout) / 1000


def peak_kib(peak_rss, argv, cwd):
    """Peak resident memory of a run, through the small launcher."""
    out = subprocess.run([peak_rss] + argv, cwd=cwd, stdin=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True, check=True)
    return int(out.stdout)


def main():
    generator, fprintf_writer, peak_rss, breakdown, floors = (os.path.abspath(p) for p in sys.argv[1:6])
    repetitions = int(sys.argv[6]) if len(sys.argv) > 6 else 15
    work = tempfile.mkdtemp(prefix="quorvandel-bench-")
    try:
        reference = os.path.join(work, "reference")
        os.mkdir(reference)
        timed([generator], reference)
        names = sorted(os.listdir(reference))
        paths = [os.path.join(reference, f) for f in names]
        reference_crlf = os.path.join(work, "reference-crlf")
        os.mkdir(reference_crlf)
        timed([generator, "--line-ends=crlf"], reference_crlf)
        size = sum(os.path.getsize(p) for p in paths)

        last = names[-1]
        contenders = ("run", "copy", "run-j1", "run-j2", "run-j4", "run-j8", "W", "W8", "run-avx2-j1", "fprintf",
                      "test", "list", "list-j1", "sha256sum", "R", "verify", "verify-j1", "verify-crlf", "validate",
                      "validate-j1")
        best = {name: float("inf") for name in contenders}
        for rep in range(repetitions):
            fresh = None
            for name in best:
                folder = os.path.join(work, f"{name}-{rep}")
                os.mkdir(folder)
                kind, _, jobs = name.partition("-j")
                generator_jobs = [generator] + ([f"--jobs={jobs}"] if jobs else [])
                if kind == "run":
                    seconds = timed(generator_jobs, folder)
                elif kind == "run-avx2":
                    seconds = timed(generator_jobs, folder, env={"QUORVANDEL_ISA": "avx2"})
                elif name == "W":
                    seconds = floor([floors, "write", folder] + paths)
                elif name == "W8":
                    seconds = floor([floors, "write-threads=8", folder] + paths)
                elif name == "R":
                    seconds = floor([floors, "read"] + paths)
                elif kind == "verify":
                    seconds = timed(generator_jobs + ["--verify", reference], folder)
                elif name == "verify-crlf":
                    seconds = timed([generator, "--verify", reference_crlf], folder)
                elif kind == "validate":
                    seconds = timed(generator_jobs + ["--validate"] + paths, folder)
                elif name == "test":
                    seconds = timed([generator, "--test", str(len(names) - 1)], folder, os.path.join(folder, last))
                elif kind == "list":
                    seconds = timed(generator_jobs + ["--list"], folder, os.path.join(folder, "list.tsv"))
                elif name == "sha256sum":
                    seconds = timed(["sha256sum"] + paths, folder)
                elif name == "copy":
                    # From the set this round's run has just written, which
                    # is as much in the cache as a set can be.
                    seconds = timed(["cp", "-r", fresh + "/.", folder], work)
                else:
                    seconds = timed([fprintf_writer], folder)
                best[name] = min(best[name], seconds)
                if rep == 0 and kind == "list":
                    with open(os.path.join(folder, "list.tsv")) as table:
                        listed = [row.split("\t")[7].strip() for row in table.readlines()[1:]]
                    hashed = [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in paths]
                    if listed != hashed:
                        sys.exit(f"{name} gave other hashes than the set's")
                elif rep == 0 and kind not in ("R", "sha256sum", "verify", "verify-crlf", "validate"):
                    written = [last] if name == "test" else names
                    _, mismatch, errors = filecmp.cmpfiles(reference, folder, written, shallow=False)
                    if mismatch or errors or (name != "test" and sorted(os.listdir(folder)) != names):
                        sys.exit(f"{name} wrote other bytes or files: {mismatch + errors}")
                if name == "run":
                    fresh = folder
                else:
                    shutil.rmtree(folder)
                if name == "copy":
                    shutil.rmtree(fresh)

        kib = {}
        for name, jobs in (("run", []), ("run-j1", ["--jobs=1"])):
            folder = os.path.join(work, f"memory-{name}")
            os.mkdir(folder)
            kib[name] = peak_kib(peak_rss, [generator] + jobs, folder)

        parts = subprocess.run([breakdown, str(repetitions)], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.split()
        draw_ms, format_ms = float(parts[1]), float(parts[3])

        # The curve flattens where the processors run out.
        processors = len(os.sched_getaffinity(0))
        print(f"{processors} processors available to this process; a default run is to take "
              f"min({processors}, 8) = {min(processors, 8)} threads")
        print(f"{len(names)} files, {size} bytes; best of {repetitions}, alternating; W and R are the floors "
              "of writing and reading the set, without a process's start, W8 the same writing on 8 threads")
        print("  run, list, verify and validate are without --jobs (the default); -jN is --jobs=N")
        for name, seconds in best.items():
            print(f"  {name:11} {seconds * 1000:8.1f} ms")
        run_ms = best["run-j1"] * 1000
        print(f"  a run at --jobs=1: drawing {draw_ms:.1f} ms, formatting {format_ms:.1f} ms, "
              f"the rest (checks, writing, start) {run_ms - draw_ms - format_ms:.1f} ms")

        def ratio(label, value, note=""):
            print(f"  {label:28} {value:5.2f}  {note}".rstrip())

        print(f"  {'the curve:':28} {'/ W':>5} {'/ W8':>5}")
        for name, label, note in (("run-j1", "run --jobs=1", "(target / W <= 1.8)"),
                                  ("run-j2", "run --jobs=2", ""),
                                  ("run-j4", "run --jobs=4", ""),
                                  ("run-j8", "run --jobs=8", ""),
                                  ("run", "default run", "(targets / W <= 0.5, / W8 <= 2.6)")):
            print(f"    {label:26} {best[name] / best['W']:5.2f} {best[name] / best['W8']:5.2f}  {note}".rstrip())
        ratio("W8 / W", best["W8"] / best["W"], "(writing on 8 threads)")
        ratio("run --jobs=1 on AVX2 / W", best["run-avx2-j1"] / best["W"], "(target <= 2.1; QUORVANDEL_ISA=avx2)")
        ratio("default run / copy", best["run"] / best["copy"], "(the copy reads the set as well)")
        ratio("fprintf / run --jobs=1", best["fprintf"] / best["run-j1"], "(target >= 15)")
        ratio(f"test {len(names) - 1} / run --jobs=1", best["test"] / best["run-j1"],
              f"(target <= 0.3; its file is {os.path.getsize(os.path.join(reference, last)) / size:.0%} of the bytes)")
        ratio("default list / sha256sum", best["list"] / best["sha256sum"], "(target <= 0.1)")
        ratio("list --jobs=1 / sha256sum", best["list-j1"] / best["sha256sum"], "(target <= 0.4)")
        ratio("default list / default run", best["list"] / best["run"])
        ratio("default verify / R", best["verify"] / best["R"],
              f"(target <= 1.8; of the CR LF set {best['verify-crlf'] / best['R']:.2f})")
        ratio("verify --jobs=1 / R", best["verify-j1"] / best["R"], "(target <= 2.3)")
        ratio("default validate / R", best["validate"] / best["R"], "(target <= 2.0)")
        ratio("validate --jobs=1 / R", best["validate-j1"] / best["R"])
        ratio("validate --jobs=1 / copy", best["validate-j1"] / best["copy"], "(target <= 3)")
        print(f"  peak resident memory of a default run: {kib['run'] / 1024:.1f} MiB  (target <= 16)")
        print(f"  peak resident memory of a run at --jobs=1: {kib['run-j1'] / 1024:.1f} MiB  (target <= 8)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
