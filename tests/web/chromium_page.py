"""Drives a page in Debian's headless Chromium over the DevTools protocol, for
the web build's tests: a folder served on 127.0.0.1, a browser of its own, and
a page in it that a test evaluates JavaScript in, sends keys and mouse drags
to, and takes screenshots of. Every wait has a deadline and ends as soon as
what it waits for holds; nothing sleeps a fixed time.

    with StaticSite(folder) as site, Chromium() as browser:
        page = browser.open(site.url + "index.html")
        page.wait_for("window.ready === true")
        page.key_event("keyDown", "KeyZ")
        page.wait_for("window.seenZ === true")
        page.key_event("keyUp", "KeyZ")

Renderers: Chromium's default for WebGL here is ANGLE on SwiftShader (software,
in the GPU process); renderer="gl-egl" puts ANGLE on the system's OpenGL (Mesa
llvmpipe here), which is faster. The browser and its helpers form a process
group of their own, which close() ends whole: the helpers outlive the browser
by seconds when left alone; its crash handlers leave the group, and are found
by the profile their command line names.
"""

import base64
import functools
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import websocket
from PIL import Image

CHROMIUM = "/usr/bin/chromium"
START_SECONDS = 30  # a browser's start on a loaded machine
CALL_SECONDS = 30   # one DevTools call
# What DevTools answers an evaluation whose document went away under it.
NAVIGATION_ERRORS = ("Inspected target navigated or closed", "Execution context was destroyed",
                     "Cannot find context with specified id")


class BrowserError(RuntimeError):
    """The browser failed, or a page's JavaScript threw."""


class StaticSite:
    """Serves a folder over HTTP on 127.0.0.1, on a port of its own (or the one given, to
    serve the same site again after closing it), from a thread."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_QuietHandler, directory=os.fspath(folder))
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self._server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


class Chromium:
    """A headless Chromium with its own profile and process group."""

    def __init__(self, renderer="swiftshader", window=(1024, 768), switches=()):
        self._profile = tempfile.mkdtemp(prefix="tankflow-chromium-")
        arguments = [
            CHROMIUM, "--headless=new", "--remote-debugging-port=0", "--user-data-dir=" + self._profile,
            "--no-first-run", "--no-default-browser-check", "--disable-crash-reporter", "--disable-extensions", "--disable-sync",
            "--disable-background-networking", "--disable-component-update", "--mute-audio",
            # Frames paced as in a visible tab, not throttled as a hidden one.
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--window-size=%d,%d" % window,
        ]
        if renderer == "swiftshader":
            arguments += ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"]
        elif renderer == "gl-egl":
            arguments += ["--use-angle=gl-egl", "--ignore-gpu-blocklist"]
        else:
            raise ValueError("renderer is swiftshader or gl-egl, not %r" % renderer)
        arguments += list(switches)
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium refuses to run as root with it
        self._log = tempfile.TemporaryFile()
        # Its crash handler keeps its reports under the configuration folder: in the profile too.
        environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self._profile, "config"),
                           XDG_CACHE_HOME=os.path.join(self._profile, "cache"))
        self._process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=self._log,
                                         stderr=subprocess.STDOUT, env=environment, start_new_session=True)
        self._socket = None
        self._next_id = 0
        self._events = []
        try:
            self._socket = websocket.create_connection(self._browser_endpoint(), timeout=CALL_SECONDS,
                                                       suppress_origin=True)
        except BaseException:
            self.close()
            raise

    def _browser_endpoint(self):
        """The browser's DevTools address, from the file it writes in its profile once it listens."""
        port_file = os.path.join(self._profile, "DevToolsActivePort")
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise BrowserError("Chromium ended at start (exit %d):\n%s" % (self._process.returncode, self.log()))
            try:
                with open(port_file) as file:
                    lines = file.read().split("\n")
                if len(lines) >= 2 and lines[1]:
                    return "ws://127.0.0.1:%s%s" % (lines[0], lines[1])
            except FileNotFoundError:
                pass
            # The file appears once; polling it is the only way to learn when.
            time.sleep(0.05)
        raise BrowserError("Chromium wrote no %s within %d s:\n%s" % (port_file, START_SECONDS, self.log()))

    def log(self):
        """What the browser printed so far."""
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def call(self, method, session=None, seconds=CALL_SECONDS, **params):
        """Sends one DevTools command and returns its result, waiting for it up to the given
        seconds; events that arrive meanwhile are kept."""
        self._socket.settimeout(seconds)
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self._socket.send(json.dumps(message))
        while True:
            reply = json.loads(self._socket.recv())
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            if "method" in reply:
                self._events.append(reply)

    def take_events(self, session, method):
        """The events of one kind that a page's session has sent so far, and forgets them."""
        taken = [e for e in self._events if e.get("sessionId") == session and e["method"] == method]
        self._events = [e for e in self._events if e not in taken]
        return [e["params"] for e in taken]

    def open(self, url, width=800, height=600, before=None):
        """A new tab showing url, its viewport width x height CSS pixels, loaded; before is
        JavaScript that runs in each of its documents ahead of the page's own."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        page = Page(self, session)
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable", session)
        self.call("Emulation.setDeviceMetricsOverride", session, width=width, height=height,
                  deviceScaleFactor=1, mobile=False)
        if before:
            self.call("Page.addScriptToEvaluateOnNewDocument", session, source=before)
        page.navigate(url)
        return page

    def close(self):
        """Ends the browser and every helper it started, and removes its profile."""
        if self._socket is not None:
            try:
                self.call("Browser.close")
            except (BrowserError, OSError, websocket.WebSocketException):
                pass
            self._socket.close()
            self._socket = None
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        self._end_processes()
        shutil.rmtree(self._profile, ignore_errors=True)
        self._log.close()

    def processes(self):
        """The browser's processes that are alive (not zombies): its process group, and the
        crash handlers, which leave the group but name the profile on their command line."""
        group, profile = self._process.pid, self._profile.encode()
        alive = []
        for entry in os.scandir("/proc"):
            if not entry.name.isdigit():
                continue
            try:
                with open(os.path.join(entry.path, "stat"), "rb") as file:
                    fields = file.read().rsplit(b")", 1)[1].split()
                with open(os.path.join(entry.path, "cmdline"), "rb") as file:
                    command = file.read()
            except OSError:
                continue  # ended while we looked
            if fields[0] != b"Z" and (int(fields[2]) == group or profile in command):
                alive.append(int(entry.name))
        return alive

    def _end_processes(self):
        """Kills every process of the browser and waits, up to a deadline, until none is
        alive. Zombies count as ended: they are orphans, for whoever reaps orphans here."""
        deadline = time.monotonic() + 10
        while True:
            alive = self.processes()
            if not alive:
                return
            if time.monotonic() > deadline:
                raise BrowserError("Chromium's processes %s outlived SIGKILL by 10 s" % alive)
            for pid in alive:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.02)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class Page:
    """One tab: JavaScript, input events and screenshots."""

    def __init__(self, browser, session):
        self._browser = browser
        self._session = session

    def call(self, method, seconds=CALL_SECONDS, **params):
        return self._browser.call(method, self._session, seconds, **params)

    def navigate(self, url, seconds=START_SECONDS):
        reply = self.call("Page.navigate", url=url)
        if reply.get("errorText"):
            raise BrowserError("%s: %s" % (url, reply["errorText"]))
        self.wait_for("document.readyState === 'complete'", seconds)

    def evaluate(self, expression, seconds=CALL_SECONDS):
        """The value of a JavaScript expression (awaited when it is a promise, up to the given
        seconds), as JSON gives it."""
        reply = self.call("Runtime.evaluate", seconds, expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            error = BrowserError("%s\nthrew: %s" % (expression, text))
            error.thrown = text.split("\n")[0]
            raise error
        return reply["result"].get("value")

    def wait_for(self, condition, seconds=20):
        """Waits, checking every 10 ms, until the expression (awaited when it is a promise) is
        truthy, and returns its value; fails after the given seconds, saying what the page
        showed. A navigation while it waits (a reload the test asked for) ends the wait in the
        old document, not the test's: it goes on in the new one, to the same deadline."""
        deadline = time.monotonic() + seconds
        while True:
            left = max(deadline - time.monotonic(), 0.0)
            script = """new Promise((resolve, reject) => {
                const deadline = performance.now() + %d;
                const check = async () => {
                    let value;
                    try { value = await (%s); } catch (error) { reject(error); return; }
                    if (value) resolve(value);
                    else if (performance.now() > deadline) reject(new Error("timed out"));
                    else setTimeout(check, 10);
                };
                check();
            })""" % (left * 1000, condition)
            try:
                return self.evaluate(script, left + CALL_SECONDS)
            except BrowserError as error:
                navigated = any(text in str(error) for text in NAVIGATION_ERRORS)
                if navigated and time.monotonic() < deadline:
                    continue
                raise BrowserError("waited %g s for %s: %s\nconsole: %s" % (
                    seconds, condition, getattr(error, "thrown", error), self.console())) from None

    def console(self):
        """The console's messages and uncaught exceptions so far, as text lines."""
        lines = []
        for event in self._browser.take_events(self._session, "Runtime.consoleAPICalled"):
            lines.append(event["type"] + ": " + " ".join(str(a.get("value", a.get("description")))
                                                         for a in event["args"]))
        for event in self._browser.take_events(self._session, "Runtime.exceptionThrown"):
            details = event["exceptionDetails"]
            lines.append("exception: " + (details.get("exception", {}).get("description") or details["text"]))
        for event in self._browser.take_events(self._session, "Log.entryAdded"):
            lines.append(event["entry"]["level"] + ": " + event["entry"]["text"])
        return lines

    def key_event(self, kind, code, key=None, key_code=None, modifiers=0):
        """One key event ("keyDown" or "keyUp") as a keyboard sends it: code is the DOM code
        ("KeyZ"); key and the Windows key code default to what a US layout gives for a letter
        key; modifiers is DevTools' mask (1 Alt, 2 Ctrl, 4 Meta, 8 Shift)."""
        if key is None and code.startswith("Key"):
            key = code[3:].lower()
        if key_code is None and code.startswith("Key"):
            key_code = ord(code[3:])
        text = dict(text=key) if kind == "keyDown" and len(key) == 1 and not modifiers else {}
        self.call("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=key_code,
                  nativeVirtualKeyCode=key_code, modifiers=modifiers, **text)

    def press_key(self, code, key=None, key_code=None):
        """A key down and up back to back, both delivered before the page's next frame: a page
        that reads its keys once a frame (the program does) never sees this press; hold the
        key across frames with key_event instead."""
        self.key_event("keyDown", code, key, key_code)
        self.key_event("keyUp", code, key, key_code)

    def drag(self, start, end, steps=10):
        """A left-button drag from start to end (CSS pixels of the viewport), in even steps."""
        x0, y0 = start
        x1, y1 = end
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x0, y=y0)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x0, y=y0, button="left", buttons=1,
                  clickCount=1)
        for step in range(1, steps + 1):
            x, y = x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps
            self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x1, y=y1, button="left", buttons=0,
                  clickCount=1)

    def screenshot(self):
        """The viewport as the compositor shows it, an RGB PIL image in CSS pixels."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")
