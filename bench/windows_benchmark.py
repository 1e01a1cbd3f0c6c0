"""Times the Windows build under wine: a run against a Windows-side copy of
its own set (CopyFileA) and against an empty program, alternating, each into
a fresh empty folder, and prints (run - start) / (copy - start), start being
the empty program's time. Builds the windows-x86_64 preset and the helpers.

Usage: windows_benchmark.py SOURCE_DIR [REPETITIONS] [EXE]
  EXE: another build of the generator to time instead of this one's.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    source = os.path.abspath(sys.argv[1])
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    build = os.path.join(source, "build", "windows-x86_64")
    subprocess.run(["cmake", "--preset", "windows-x86_64"], cwd=source, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "quorvandel-testgen"], check=True,
                   stdout=subprocess.DEVNULL)
    exe = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(build, "Testgen",
                                                                              "quorvandel-testgen.exe")
    bench = os.path.join(build, "bench")
    os.makedirs(bench, exist_ok=True)
    helpers = {}
    for name in ("CopySet", "Empty"):
        helpers[name] = os.path.join(bench, name + ".exe")
        subprocess.run(["x86_64-w64-mingw32-g++", "-O2", "-static", "-o", helpers[name],
                        os.path.join(source, "bench", "windows", name + ".cpp")], check=True)
    wine = shutil.which("wine") or "/usr/lib/wine/wine64"
    # wine's prefix and its server's folder inside the build folder.
    env = dict(os.environ, WINEPREFIX=os.path.join(bench, "prefix"), WINEDEBUG="-all",
               TMPDIR=os.path.join(bench, "tmp"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    subprocess.run([wine, "wineboot", "--init"], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    work = tempfile.mkdtemp(dir=bench)
    try:
        reference = os.path.join(work, "reference")
        os.mkdir(reference)
        subprocess.run([wine, exe], cwd=reference, env=env, check=True, stderr=subprocess.DEVNULL)

        def timed(argv, cwd):
            start = time.perf_counter()
            subprocess.run(argv, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return time.perf_counter() - start

        best = {"start": float("inf"), "run": float("inf"), "copy": float("inf")}
        for rep in range(repetitions):
            for name in best:
                folder = os.path.join(work, f"{name}-{rep}")
                os.mkdir(folder)
                if name == "start":
                    seconds = timed([wine, helpers["Empty"]], folder)
                elif name == "run":
                    seconds = timed([wine, exe], folder)
                else:
                    seconds = timed([wine, helpers["CopySet"], reference, folder], folder)
                best[name] = min(best[name], seconds)
                shutil.rmtree(folder)
        print(f"under wine, best of {repetitions}, alternating:")
        for name, seconds in best.items():
            print(f"  {name:6} {seconds * 1000:7.1f} ms")
        print(f"  run / copy                       {best['run'] / best['copy']:5.2f}")
        print(f"  (run - start) / (copy - start)   "
              f"{(best['run'] - best['start']) / (best['copy'] - best['start']):5.2f}  (target <= 2.5)")
    finally:
        beside = os.path.join(os.path.dirname(wine), "wineserver")
        server = beside if os.path.exists(beside) else shutil.which("wineserver")
        if server:
            subprocess.run([server, "-k"], env=env)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
