"""The page's frame in headless Chromium: serves a web build's site, opens it,
switches on the inflow and the three obstacles (X C V B), lets the flow settle
and measures, over windows of a few seconds, the renderer process's and the
GPU process's CPU time a frame (from /proc/<pid>/stat), the frames a second and
the program's own phases a frame (tankflow_frame_phases, timed inside the
WebAssembly). Prints the medians as JSON in Google Benchmark's manner: a
"benchmarks" list of name, value and unit, each with its windows' values.

    /usr/bin/python3 tools/bench/web/page_benchmark.py [--site build/web/site]
        [--renderer swiftshader|gl-egl] [--windows 5] [--seconds 4] [--settle 3]
        [--profile FRAMES] [--top 20] [--out FILE.json]

--profile FRAMES takes a DevTools CPU profile of the renderer over that many
frames and adds the functions with the most self time (share of the samples,
idle included, and of the busy ones) under "profile". Function names of the
WebAssembly show when the site was linked with --profiling-funcs
(TANKFLOW_WEB_PROFILING=ON); otherwise they read wasm-function[N].

A benchmark, not a test: it sleeps through its windows and asserts nothing.
Compare figures only from runs taken side by side on the same machine.
"""

import argparse
import json
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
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


def cpu_seconds(pid):
    """User and system time of a process so far, from /proc/<pid>/stat."""
    with open("/proc/%d/stat" % pid, "rb") as file:
        fields = file.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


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
        start = (time.monotonic(), cpu_seconds(renderer), cpu_seconds(gpu), program.phases())
        time.sleep(seconds)
        end = (time.monotonic(), cpu_seconds(renderer), cpu_seconds(gpu), program.phases())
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
    parser.add_argument("--out", help="write the JSON here (via a temporary file) instead of standard output")
    arguments = parser.parse_args()
    if arguments.windows < 1 or arguments.seconds <= 0:
        fail("--windows must be at least 1 and --seconds above 0")
    if not os.path.isfile(os.path.join(arguments.site, "tankflow.wasm")):
        fail("no web build in %s: build it first (cmake --preset web && cmake --build --preset web)"
             % arguments.site)

    with StaticSite(arguments.site) as site, Chromium(renderer=arguments.renderer) as browser:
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

    units = {"frames_per_second": "fps"}
    result = {
        "context": {
            "date": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
            "site": os.path.abspath(arguments.site),
            "renderer": arguments.renderer,
            "windows": arguments.windows,
            "window_seconds": arguments.seconds,
            "load_average": os.getloadavg(),
            "console": console,
        },
        "benchmarks": [{
            "name": "PageFrame/" + name,
            "value": statistics.median(window[name] for window in windows),
            "unit": units.get(name, "ms"),
            "windows": [round(window[name], 4) for window in windows],
        } for name in windows[0]],
    }
    if profile is not None:
        result["profile"] = profile
    write_json(result, arguments.out)


if __name__ == "__main__":
    main()
