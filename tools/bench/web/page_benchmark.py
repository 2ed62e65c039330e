"""The page's frame in headless Chromium: serves a web build's site, opens it,
switches on the inflow and the three obstacles (X C V B), lets the flow settle
and measures, over windows of a few seconds, the renderer process's and the
GPU process's CPU time a frame (from /proc/<pid>/stat), the frames a second and
the program's own phases a frame (tankflow_frame_phases, timed inside the
WebAssembly), and the renderer's CPU time by thread. Prints the medians as
JSON in Google Benchmark's manner: a "benchmarks" list of name, value and
unit, each with its windows' values.

    /usr/bin/python3 tools/bench/web/page_benchmark.py [--site build/web/site]
        [--renderer swiftshader|gl-egl] [--windows 5] [--seconds 4] [--settle 3]
        [--profile FRAMES] [--top 20] [--floor clear|upload]
        [--switch=--CHROMIUM-SWITCH ...] [--out FILE.json]

--profile FRAMES takes a DevTools CPU profile of the renderer over that many
frames and adds the functions with the most self time (share of the samples,
idle included, and of the busy ones) under "profile". Function names of the
WebAssembly show when the site was linked with --profiling-funcs
(TANKFLOW_WEB_PROFILING=ON); otherwise they read wasm-function[N].

--floor measures floor.html instead of the program: a canvas cleared every
frame, and with upload the streaks' 5 242 880 bytes copied into a buffer as
well: what any WebGL page costs the browser a frame here. The floor runs at
the display's rate and the program far below it on this machine; the
compositor thread's share follows the display's frames more than the page's,
so its per-frame figures are not the program's.

A benchmark, not a test: it sleeps through its windows and asserts nothing.
Compare figures only from runs taken side by side on the same machine.
"""

import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

from chromium_page import Chromium, StaticSite  # noqa: E402

SECONDS = 60  # for the page to come up on a loaded machine
TICKS = os.sysconf("SC_CLK_TCK")
# tankflow_frame_phases' totals after the frame count, in FramePhase's order.
PHASES = ("lattice_step", "tracer", "streak_build", "frame")
FEATURE_KEYS = ("KeyX", "KeyC", "KeyV", "KeyB")  # inflow, horizontal wall, vertical wall, sphere


def fail(message):
    print("page_benchmark: " + message, file=sys.stderr)
    sys.exit(2)


def cpu_seconds_of(stat_path):
    """User and system time so far, from a /proc stat file."""
    with open(stat_path, "rb") as file:
        fields = file.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_seconds(pid):
    """User and system time of a process so far, from /proc/<pid>/stat."""
    return cpu_seconds_of("/proc/%d/stat" % pid)


def thread_cpu_seconds(pid):
    """User and system time of each of a process's threads so far, summed by thread name."""
    totals = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid), "rb") as file:
                name = file.read().strip().decode(errors="replace")
            totals[name] = totals.get(name, 0.0) + cpu_seconds_of("/proc/%d/task/%s/stat" % (pid, tid))
        except OSError:
            pass  # the thread ended
    return totals


def processes_of_type(browser, kind):
    """The browser's live processes whose command line says --type=kind (its helpers
    rewrite their command line as one string, the arguments split by spaces)."""
    found = []
    for pid in browser.processes():
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as file:
                if b"--type=" + kind.encode() in file.read().replace(b"\0", b" ").split():
                    found.append(pid)
        except OSError:
            pass
    return found


class FloorPage:
    """floor.html: its frame count, and no phases."""

    def __init__(self, page):
        self.page = page
        page.wait_for("typeof window.floorFrames === 'number' && window.floorFrames > 0", SECONDS)

    def frames(self):
        return self.page.evaluate("window.floorFrames")

    def phases(self):
        return [self.frames()] + [0.0] * len(PHASES)

    def switch_features_on(self):
        pass


class Program:
    """The program's page: its frame count and phase totals, read between frames."""

    def __init__(self, page):
        self.page = page
        page.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && "
                      "typeof Module._tankflow_frame_phases === 'function'", SECONDS)

    def phases(self):
        """[frames, milliseconds of each phase] since the program started."""
        return self.page.evaluate("Array.from(new Float64Array(Module.HEAPU8.buffer,"
                                  " Module._tankflow_frame_phases(), %d))" % (1 + len(PHASES)))

    def frames(self):
        return self.phases()[0]

    def wait_frames(self, count):
        target = self.frames() + count
        self.page.wait_for("new Float64Array(Module.HEAPU8.buffer, Module._tankflow_frame_phases(), 1)[0] >= %d"
                           % target, SECONDS)

    def switch_features_on(self):
        # Each key held for two frames: the program reads its keys once a frame.
        for code in FEATURE_KEYS:
            for kind in ("keyDown", "keyUp"):
                self.page.key_event(kind, code)
                self.wait_frames(2)


def busiest(pids, seconds):
    """The process of pids that took the most CPU time over the next seconds."""
    before = {pid: cpu_seconds(pid) for pid in pids}
    time.sleep(seconds)
    return max(pids, key=lambda pid: cpu_seconds(pid) - before[pid])


def measure_windows(program, renderer, gpu, count, seconds):
    """Per window: CPU milliseconds a frame of each process, frames a second, phases a frame."""
    windows = []
    for _ in range(count):
        threads = thread_cpu_seconds(renderer)
        start = (time.monotonic(), cpu_seconds(renderer), cpu_seconds(gpu), program.phases())
        time.sleep(seconds)
        end = (time.monotonic(), cpu_seconds(renderer), cpu_seconds(gpu), program.phases())
        threads_after = thread_cpu_seconds(renderer)
        frames = end[3][0] - start[3][0]
        if frames <= 0:
            fail("the program drew no frame in %g s" % seconds)
        window = {
            "renderer_cpu_per_frame": 1000 * (end[1] - start[1]) / frames,
            "frames_per_second": frames / (end[0] - start[0]),
            "gpu_cpu_per_frame": 1000 * (end[2] - start[2]) / frames,
        }
        for i, phase in enumerate(PHASES):
            window["wasm_" + phase] = (end[3][1 + i] - start[3][1 + i]) / frames
        window["wasm_frame_gl_calls"] = window["wasm_frame"] - sum(
            window["wasm_" + phase] for phase in PHASES[:-1])
        # The renderer's threads by name: the main thread runs the WebAssembly
        # and WebGL's calls; the others (compositor, I/O) do the rest.
        for name, total in threads_after.items():
            key = "renderer_thread/" + name.replace(" ", "_")
            window[key] = 1000 * (total - threads.get(name, 0.0)) / frames
        windows.append(window)
    return windows


def profile_top(browser, page, program, frames, top):
    """A DevTools CPU profile of the renderer over the frames: the functions with the most self time."""
    page.call("Profiler.enable")
    page.call("Profiler.setSamplingInterval", interval=250)  # microseconds
    page.call("Profiler.start")
    # Polled once a second from here: a wait in the page would be profiled too.
    target = program.frames() + frames
    deadline = time.monotonic() + SECONDS + frames
    while program.frames() < target:
        if time.monotonic() > deadline:
            fail("the program drew fewer than %d frames in %d s" % (frames, SECONDS + frames))
        time.sleep(1.0)
    profile = page.call("Profiler.stop", seconds=SECONDS)["profile"]
    page.call("Profiler.disable")
    self_samples = {}
    for node in profile["nodes"]:
        frame = node["callFrame"]
        name = frame["functionName"] or "(anonymous %s:%d)" % (os.path.basename(frame["url"]), frame["lineNumber"])
        self_samples[name] = self_samples.get(name, 0) + node.get("hitCount", 0)
    total = sum(self_samples.values())
    idle = self_samples.get("(idle)", 0)
    ranked = sorted(self_samples.items(), key=lambda item: -item[1])[:top]
    return {
        "frames": frames,
        "samples": total,
        "functions": [{"name": name, "share": count / total,
                       "busy_share": count / (total - idle) if name != "(idle)" and total > idle else None}
                      for name, count in ranked],
    }


def write_json(result, path):
    text = json.dumps(result, indent=2) + "\n"
    if path is None:
        sys.stdout.write(text)
        return
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile("w", dir=folder, delete=False, suffix=".tmp") as file:
        file.write(text)
    os.replace(file.name, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    parser.add_argument("--renderer", choices=("swiftshader", "gl-egl"), default="swiftshader")
    parser.add_argument("--windows", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds of flow before the first window")
    parser.add_argument("--profile", type=int, metavar="FRAMES", help="also a CPU profile over FRAMES frames")
    parser.add_argument("--top", type=int, default=20)
    parser.add_argument("--floor", choices=("clear", "upload"),
                        help="measure floor.html instead of the program: a canvas cleared every frame, and with "
                             "upload the streaks' bytes copied into a buffer as well")
    parser.add_argument("--switch", action="append", default=[], metavar="SWITCH",
                        help="an extra Chromium command-line switch, e.g. --switch=--js-flags=--no-liftoff")
    parser.add_argument("--out", help="write the JSON here (via a temporary file) instead of standard output")
    arguments = parser.parse_args()
    if arguments.windows < 1 or arguments.seconds <= 0:
        fail("--windows must be at least 1 and --seconds above 0")
    if not arguments.floor and not os.path.isfile(os.path.join(arguments.site, "tankflow.wasm")):
        fail("no web build in %s: build it first (cmake --preset web && cmake --build --preset web)"
             % arguments.site)

    with tempfile.TemporaryDirectory(prefix="tankflow-floor-") as floor_site:
        if arguments.floor:
            # Beside the page's own style sheet, so that the canvas is laid out alike.
            shutil.copy(os.path.join(HERE, "floor.html"), os.path.join(floor_site, "index.html"))
            shutil.copy(os.path.join(ROOT, "web", "page.css"), floor_site)
        measure(arguments, floor_site if arguments.floor else arguments.site)


def measure(arguments, site_folder):
    with StaticSite(site_folder) as site, Chromium(renderer=arguments.renderer, switches=arguments.switch) as browser:
        if arguments.floor:
            page = browser.open(site.url + "index.html" + ("#upload" if arguments.floor == "upload" else ""))
            program = FloorPage(page)
        else:
            page = browser.open(site.url + "index.html")
            program = Program(page)
        program.switch_features_on()
        time.sleep(arguments.settle)
        gpus = processes_of_type(browser, "gpu-process")
        renderers = processes_of_type(browser, "renderer")
        if len(gpus) != 1 or not renderers:
            fail("expected one GPU process and a renderer, found %s and %s" % (gpus, renderers))
        renderer = busiest(renderers, 1.0)
        windows = measure_windows(program, renderer, gpus[0], arguments.windows, arguments.seconds)
        profile = None
        if arguments.profile:
            profile = profile_top(browser, page, program, arguments.profile, arguments.top)
        console = [line for line in page.console() if not line.startswith(("log:", "info:"))]
    if arguments.floor:
        windows = [{name: value for name, value in window.items() if not name.startswith("wasm_")}
                   for window in windows]

    units = {"frames_per_second": "fps"}
    result = {
        "context": {
            "date": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
            "site": "floor.html" + ("#upload" if arguments.floor == "upload" else "") if arguments.floor
                    else os.path.abspath(arguments.site),
            "renderer": arguments.renderer,
            "windows": arguments.windows,
            "window_seconds": arguments.seconds,
            "load_average": os.getloadavg(),
            "console": console,
        },
        "benchmarks": [{
            "name": "PageFrame/" + name,
            "value": statistics.median(window.get(name, 0.0) for window in windows),
            "unit": units.get(name, "ms"),
            "windows": [round(window.get(name, 0.0), 4) for window in windows],
        } for name in dict.fromkeys(name for window in windows for name in window)],
    }
    if profile is not None:
        result["profile"] = profile
    write_json(result, arguments.out)


if __name__ == "__main__":
    main()
