"""Times a generator run against the floors of writing and of reading its
set (the set's bytes from memory written as a run writes them, and the set
read back, by the floors program), against copying the set just written and
against the fprintf writer, alternating the contenders, each into a fresh
empty folder; a run on the AVX2 path (QUORVANDEL_ISA=avx2); --test 20;
--list against sha256sum of the set's files; and --verify (of the set and of
its CR LF form) and --validate of the finished set.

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


def peak_kib(peak_rss, generator, cwd):
    """Peak resident memory of a run, through the small launcher."""
    out = subprocess.run([peak_rss, generator], cwd=cwd, stdin=subprocess.DEVNULL,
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
        contenders = ("run", "copy", "W", "run-avx2", "fprintf", "test", "list", "sha256sum", "R", "verify",
                      "verify-crlf", "validate")
        best = {name: float("inf") for name in contenders}
        for rep in range(repetitions):
            fresh = None
            for name in best:
                folder = os.path.join(work, f"{name}-{rep}")
                os.mkdir(folder)
                if name == "run":
                    seconds = timed([generator], folder)
                elif name == "run-avx2":
                    seconds = timed([generator], folder, env={"QUORVANDEL_ISA": "avx2"})
                elif name == "W":
                    seconds = floor([floors, "write", folder] + paths)
                elif name == "R":
                    seconds = floor([floors, "read"] + paths)
                elif name == "verify":
                    seconds = timed([generator, "--verify", reference], folder)
                elif name == "verify-crlf":
                    seconds = timed([generator, "--verify", reference_crlf], folder)
                elif name == "validate":
                    seconds = timed([generator, "--validate"] + paths, folder)
                elif name == "test":
                    seconds = timed([generator, "--test", str(len(names) - 1)], folder, os.path.join(folder, last))
                elif name == "list":
                    seconds = timed([generator, "--list"], folder, os.path.join(folder, "list.tsv"))
                elif name == "sha256sum":
                    seconds = timed(["sha256sum"] + paths, folder)
                elif name == "copy":
                    # From the set this round's run has just written, which
                    # is as much in the cache as a set can be.
                    seconds = timed(["cp", "-r", fresh + "/.", folder], work)
                else:
                    seconds = timed([fprintf_writer], folder)
                best[name] = min(best[name], seconds)
                if rep == 0 and name == "list":
                    with open(os.path.join(folder, "list.tsv")) as table:
                        listed = [row.split("\t")[7].strip() for row in table.readlines()[1:]]
                    hashed = [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in paths]
                    if listed != hashed:
                        sys.exit("--list gave other hashes than the set's")
                elif rep == 0 and name not in ("R", "sha256sum", "verify", "verify-crlf", "validate"):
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

        folder = os.path.join(work, "memory")
        os.mkdir(folder)
        run_kib = peak_kib(peak_rss, generator, folder)

        parts = subprocess.run([breakdown, str(repetitions)], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.split()
        draw_ms, format_ms = float(parts[1]), float(parts[3])

        print(f"{len(names)} files, {size} bytes; best of {repetitions}, alternating; W and R are the floors "
              "of writing and reading the set, without a process's start")
        for name, seconds in best.items():
            print(f"  {name:11} {seconds * 1000:8.1f} ms")
        run_ms = best["run"] * 1000
        print(f"  a run: drawing {draw_ms:.1f} ms, formatting {format_ms:.1f} ms, "
              f"the rest (checks, writing, start) {run_ms - draw_ms - format_ms:.1f} ms")
        print(f"  run / W            {best['run'] / best['W']:5.2f}  (target <= 1.8)")
        print(f"  run on AVX2 / W    {best['run-avx2'] / best['W']:5.2f}  (target <= 2.1; QUORVANDEL_ISA=avx2)")
        print(f"  run / copy         {best['run'] / best['copy']:5.2f}  (the copy reads the set as well)")
        print(f"  fprintf / run      {best['fprintf'] / best['run']:5.2f}  (target >= 15)")
        print(f"  {f'test {len(names) - 1} / run':18} {best['test'] / best['run']:5.2f}  (target <= 0.3; "
              f"its file is {os.path.getsize(os.path.join(reference, last)) / size:.0%} of the bytes)")
        print(f"  list / sha256sum   {best['list'] / best['sha256sum']:5.2f}  (target <= 0.4)")
        print(f"  list / run         {best['list'] / best['run']:5.2f}")
        print(f"  verify / R         {best['verify'] / best['R']:5.2f}  (target <= 2.3; "
              f"of the CR LF set {best['verify-crlf'] / best['R']:.2f})")
        print(f"  validate / copy    {best['validate'] / best['copy']:5.2f}  (target <= 3)")
        print(f"  peak resident memory of a run: {run_kib / 1024:.1f} MiB  (target <= 8)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
