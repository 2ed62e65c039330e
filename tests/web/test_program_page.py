"""The program's page in headless Chromium (chromium_page.py), served from
127.0.0.1: WebGL 2 comes up without GL errors, the picture has the scene's
colours and the overlay's texels exactly as natively and is the native
capture's picture of the same frame but for where each rasteriser puts a
line's pixels, the keys (from the
keyboard and from the page's buttons) switch the flow's features, a mouse or
one-finger drag turns the view and the view turns by itself again 180 frames
later, and a damaged overlay shows the program's message in the page's dialog.
Around the program, the page shows its download's progress, says what the
browser lacks (WebGL 2, WebAssembly SIMD) instead of starting it, says so when
it stops or its picture is lost, keeps no key down once focus goes, and its
buttons work from the keyboard. After one visit it starts without a network,
a new build replaces the kept one on the next visit, and Chromium finds it
installable.

The pages are test builds of the program (PageProbe.cpp), whose exports read
the program's state between frames. The environment names their folders
(TANKFLOW_PROBE_SITE, TANKFLOW_BROKEN_OVERLAY_SITE), the overlay image
(TANKFLOW_OVERLAY_PNG), the folder where the README's pictures go
(TANKFLOW_PICTURES), the script that writes a site's service worker
(TANKFLOW_SERVICE_WORKER_SCRIPT) and the native tankflow-capture
(TANKFLOW_NATIVE_CAPTURE).
"""

import base64
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

from chromium_page import Chromium, StaticSite

SECONDS = 60  # for anything to happen on a loaded machine
CLIENT_WIDTH, CLIENT_HEIGHT = 640, 480
OVERLAY_LEFT, OVERLAY_TOP = 192, 352  # where the overlay's 448 x 128 texels land, as natively

STATUS = "document.getElementById('status')"
STATUS_TEXT = "[%s.textContent, %s.textContent]" % tuple(
    "document.getElementById('%s')" % name for name in ("status-text", "status-text-ja"))


def click(page, selector):
    """A left click in the middle of the page's element."""
    x, y = page.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % repr(selector))
    for kind in ("mousePressed", "mouseReleased"):
        page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1, clickCount=1)


def key_taken(page, letter, ctrl=False):
    """Whether a press of the letter key is taken from the browser (its default prevented)."""
    return page.evaluate("(() => { const e = new KeyboardEvent('keydown', {key: '%s', code: 'Key%s', ctrlKey: %s,"
                         " cancelable: true}); window.dispatchEvent(e); return e.defaultPrevented; })()"
                         % (letter, letter.upper(), "true" if ctrl else "false"))


def save_picture(page, name):
    """A screenshot of the page for the README, under TANKFLOW_PICTURES."""
    path = os.path.join(os.environ["TANKFLOW_PICTURES"], name)
    page.screenshot().save(path + ".tmp", format="PNG")
    os.replace(path + ".tmp", path)


# The program's frames: each Present waits for one animation frame, so counting
# the calls counts frames (the page's own script asks for frames only while a
# button is held).
COUNT_FRAMES = """(() => {
    window.tankflowFrames = 0;
    const original = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = callback => { window.tankflowFrames++; return original(callback); };
})()"""


class ProgramPage:
    """The program's page in a tab, with the probe's exports and the program's frames."""

    def __init__(self, page):
        self.page = page
        page.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", SECONDS)
        page.evaluate(COUNT_FRAMES)
        self.wait_frames(3)

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def wait_frames(self, count):
        target = self.evaluate("window.tankflowFrames") + count
        self.page.wait_for("window.tankflowFrames >= %d" % target, SECONDS)

    def frames(self):
        return self.evaluate("window.tankflowFrames")

    def idle_and_frames(self):
        """The frames before the auto-orbit resumes and the frame count, read between
        the same two frames: each frame counts the one down and the other up."""
        return self.evaluate("[Module._tankflow_probe_camera(2), window.tankflowFrames]")

    def probe(self, name, *args):
        return self.evaluate("Module._tankflow_probe_%s(%s)" % (name, ", ".join(str(a) for a in args)))

    def wait_probe(self, condition):
        """Waits until a JavaScript condition on `probe(...)` (Module's probe exports) holds."""
        return self.page.wait_for(condition.replace("probe.", "Module._tankflow_probe_"), SECONDS)

    def key(self, letter, kind=None, modifiers=0):
        """A letter key down and up (or only the kind given), each held for two frames:
        the program reads its keys once a frame."""
        for kind in (kind,) if kind else ("keyDown", "keyUp"):
            self.page.key_event(kind, "Key" + letter.upper(), modifiers=modifiers)
            self.wait_frames(2)

    def ctrl(self, kind):
        self.page.key_event(kind, "ControlLeft", "Control", 17, modifiers=2 if kind == "keyDown" else 0)
        self.wait_frames(2)

    def mouse(self, kind, x, y, buttons):
        self.page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=buttons,
                       clickCount=0 if kind == "mouseMoved" else 1)

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.page.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def back_buffer(self):
        """The back buffer as LockRect reads it: A8R8G8B8 pixels (bytes B, G, R, A), top row first."""
        return self.back_buffer_at(self.probe("back_buffer"))

    def back_buffer_at(self, address):
        """The back buffer that probe("back_buffer") copied to the address."""
        assert address, "the probe read no back buffer"
        size = CLIENT_WIDTH * CLIENT_HEIGHT * 4
        return base64.b64decode(self.evaluate(
            "(() => { const bytes = Module.HEAPU8.subarray(%d, %d); let text = '';"
            " for (let i = 0; i < bytes.length; i += 8192)"
            " text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));"
            " return btoa(text); })()" % (address, address + size)))


class RunningProgramTest(unittest.TestCase):
    """The program's page, opened afresh for each test in one browser."""

    @classmethod
    def setUpClass(cls):
        cls.site = StaticSite(os.environ["TANKFLOW_PROBE_SITE"])
        cls.browser = Chromium()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.program = ProgramPage(self.browser.open(self.site.url + "index.html"))

    def test_webgl2_comes_up_without_gl_errors(self):
        p = self.program
        p.wait_frames(10)
        self.assertEqual(p.probe("gl_error"), 0)
        self.assertEqual([line for line in p.page.console() if not line.startswith(("log:", "info:"))], [])
        self.assertEqual(p.evaluate("document.title"), "流体の対流シミュレーション tankflow")
        self.assertEqual(p.evaluate("[canvas.width, canvas.height, getComputedStyle(canvas).visibility]"),
                         [CLIENT_WIDTH, CLIENT_HEIGHT, "visible"])
        self.assertFalse(p.evaluate("document.getElementById('message-box').open"))
        # The device draws into framebuffers of its own: the canvas has no depth buffer.
        self.assertEqual(p.evaluate("canvas.getContext('webgl2').getContextAttributes().depth"), False)
        # The canvas keeps the client area's aspect at whatever size it is shown.
        width, height = p.evaluate("[canvas.clientWidth, canvas.clientHeight]")
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)

    def test_picture_has_the_scenes_colours_and_the_overlays_texels_as_natively(self):
        p = self.program
        picture = p.back_buffer()
        size = CLIENT_WIDTH * CLIENT_HEIGHT * 4
        self.assertEqual(len(picture), size)
        # As the desktop test counts them (tests/app/ProgramPictureTest.cpp): the
        # background, the floor grid's peach and the x axis's red blended over it
        # (red, green and blue within 2, for rounding), the tank's opaque edges.
        # The vertex colours reach WebGL 2 as R, G, B, A bytes swizzled back in
        # the shader; a missed swizzle swaps red and blue here.
        pixels = [int.from_bytes(picture[i:i + 4], "little") for i in range(0, size, 4)]

        def near(pixel, colour):
            return all(abs((pixel >> s & 0xFF) - (colour >> s & 0xFF)) <= 2 for s in (0, 8, 16))

        self.assertGreater(pixels.count(0xff404040), CLIENT_WIDTH * CLIENT_HEIGHT // 4)
        self.assertGreater(sum(1 for pixel in pixels if near(pixel, 0xff706054)), 500)
        self.assertGreater(sum(1 for pixel in pixels if near(pixel, 0xffb8504a)), 50)
        # The overlay's badges share the tank's colour: the edges are counted
        # outside the overlay.
        edges = sum(1 for i, pixel in enumerate(pixels) if pixel == 0xff90e0ff and not (
            i % CLIENT_WIDTH >= OVERLAY_LEFT and i // CLIENT_WIDTH >= OVERLAY_TOP))
        self.assertGreater(edges, 300)

        # The overlay in the lower right corner: every opaque texel exactly.
        overlay = Image.open(os.environ["TANKFLOW_OVERLAY_PNG"]).convert("RGBA")
        self.assertEqual(overlay.size, (448, 128))
        opaque = 0
        for y in range(overlay.height):
            for x in range(overlay.width):
                r, g, b, a = overlay.getpixel((x, y))
                if a != 0xFF:
                    continue
                opaque += 1
                at = ((OVERLAY_TOP + y) * CLIENT_WIDTH + OVERLAY_LEFT + x) * 4
                self.assertEqual(tuple(picture[at:at + 4]), (b, g, r, 0xFF), (x, y))
        self.assertGreater(opaque, 2000)

    def test_picture_is_the_native_captures_of_the_same_frame_but_for_the_lines_rasterisation(self):
        # The same frame (no input: the tracers at rest, the view turned by the
        # auto-orbit by the frame count alone) drawn natively by tankflow-capture
        # (Mesa) and in the page (SwiftShader). The vertices are the same bits;
        # what differs is which pixels each rasteriser gives a line, along
        # every line's ends and steps. So: the overlay's opaque texels exactly,
        # and most of the rest the same pixels (90 % here), where a frame's
        # difference in the view's turn moves the lines and leaves fewer alike
        # (83 %).
        p = self.program
        p.wait_frames(20)
        address, frames = p.evaluate("[Module._tankflow_probe_back_buffer(), new Float64Array("
                                     "Module.HEAPU8.buffer, Module._tankflow_frame_phases(), 1)[0]]")
        page_picture = p.back_buffer_at(address)
        pixels = CLIENT_WIDTH * CLIENT_HEIGHT

        def native_picture(frame_count):
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "frame.png")
                subprocess.run([os.environ["TANKFLOW_NATIVE_CAPTURE"], "--frames", str(frame_count), "--out", path],
                               check=True, timeout=SECONDS, capture_output=True)
                image = Image.open(path).convert("RGB")
            self.assertEqual(image.size, (CLIENT_WIDTH, CLIENT_HEIGHT))
            return image.tobytes()

        # The overlay's opaque texels cover whatever is under them.
        overlay = Image.open(os.environ["TANKFLOW_OVERLAY_PNG"]).convert("RGBA")
        covered = {(OVERLAY_TOP + y) * CLIENT_WIDTH + OVERLAY_LEFT + x
                   for y in range(overlay.height) for x in range(overlay.width)
                   if overlay.getpixel((x, y))[3] == 0xFF}

        def alike(native):
            """How many pixels are alike elsewhere, and under the overlay's opaque texels."""
            counts = [0, 0]
            for i in range(pixels):
                b, g, r = page_picture[4 * i:4 * i + 3]
                counts[i in covered] += (r, g, b) == tuple(native[3 * i:3 * i + 3])
            return counts

        elsewhere = pixels - len(covered)
        same, under_overlay = alike(native_picture(int(frames)))
        next_frame = alike(native_picture(int(frames) + 1))[0]
        print("alike: %d of %d, %d with the next frame" % (same, elsewhere, next_frame))
        self.assertEqual(under_overlay, len(covered))
        self.assertGreater(same, 0.85 * elsewhere)
        self.assertGreater(same - next_frame, 0.03 * elsewhere)

    def test_keys_switch_the_features(self):
        p = self.program
        wall, upright, sphere = (5, 8, 10), (12, 10, 10), (17, 15, 7)  # a cell of each obstacle
        for letter, bit, cell in (("c", 2, wall), ("v", 4, upright), ("b", 8, sphere)):
            for on in (True, False):
                p.key(letter)
                self.assertEqual(p.probe("switches") & bit, bit if on else 0, letter)
                self.assertEqual(p.probe("cell_solid", *cell), 1 if on else 0, letter)
        # X drives the five inflow cells; the fluid starts at rest.
        self.assertEqual(p.probe("max_speed"), 0.0)
        p.key("x")
        self.assertEqual(p.probe("switches"), 1)
        p.wait_frames(5)
        self.assertGreater(p.probe("max_speed"), 0.1)
        # Z starts the flow over: at rest again once the inflow is off.
        p.key("x")
        p.key("z")
        self.assertEqual(p.probe("switches"), 0)
        self.assertLess(p.probe("max_speed"), 1e-6)

    def test_no_key_stays_down(self):
        # The program sees each release, and the next press of the key has its
        # edge: C switches the horizontal wall on each press.
        p = self.program
        canvas_centre = "(() => { const r = canvas.getBoundingClientRect();" \
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
        # Ways the key's release could be lost: released while Ctrl is held, or
        # never delivered because the page lost focus, was hidden or had its
        # pointer cancelled (which also ends a drag).
        losses = {
            "released under Ctrl": lambda: (p.ctrl("keyDown"), p.key("c", "keyUp", modifiers=2), p.ctrl("keyUp")),
            "window blur": lambda: p.evaluate("window.dispatchEvent(new Event('blur'))"),
            "document hidden": lambda: p.evaluate(
                "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                " document.dispatchEvent(new Event('visibilitychange'));"
                " delete document.visibilityState"),
            "pointer cancelled": lambda: p.evaluate("canvas.dispatchEvent(new PointerEvent('pointercancel'))"),
        }
        for name, lose in losses.items():
            with self.subTest(name):
                walls = p.probe("switches") & 2
                p.key("c", "keyDown")
                self.assertEqual(p.probe("key_down", ord("C")), 1)
                self.assertEqual(p.probe("switches") & 2, walls ^ 2)
                x, y = p.evaluate(canvas_centre)
                p.mouse("mousePressed", x, y, 1)
                p.wait_probe("probe.camera(3)")
                lose()
                p.wait_probe("!probe.key_down(%d)" % ord("C"))
                if name != "released under Ctrl":
                    p.wait_probe("!probe.camera(3)")  # the button came up too
                p.mouse("mouseReleased", x, y, 0)
                p.key("c")
                self.assertEqual(p.probe("switches") & 2, walls)
        # Shortcuts stay the browser's: a press with Ctrl is not taken from it,
        # a plain letter is.
        self.assertEqual([key_taken(p.page, "r", ctrl) for ctrl in (True, False)], [False, True])

    def test_buttons_press_the_keys(self):
        p = self.program
        # The quickest tap there is: down and up in one task of the page. The
        # page holds the key for two frames, or the program would not see it.
        p.evaluate("(() => { const button = document.querySelector('#buttons button[data-key=\"b\"]');"
                   " for (const type of ['pointerdown', 'pointerup'])"
                   " button.dispatchEvent(new PointerEvent(type, {bubbles: true})); })()")
        p.wait_probe("probe.switches() & 8")
        self.assertEqual(p.probe("cell_solid", 17, 15, 7), 1)
        p.wait_probe("!probe.key_down(%d)" % ord("B"))  # and the key came back up

    def drag_and_watch_the_auto_orbit(self, press, move, release):
        p = self.program
        # From the picture's middle; in full screen the picture is letterboxed
        # at 4:3 in the canvas's box.
        x, y, css_width = p.evaluate("(() => { const r = canvas.getBoundingClientRect();"
                                     " return [r.left + r.width / 2, r.top + r.height / 2,"
                                     " Math.min(r.width, r.height * 4 / 3)]; })()")
        press(x, y)
        p.wait_probe("probe.camera(3)")
        p.wait_frames(2)  # the auto-orbit stops once a dragging frame has run
        start_yaw = p.probe("camera", 1)
        move(x + 100, y)
        p.wait_frames(2)
        # Every dragged frame holds the auto-orbit off for 180 frames.
        held, frames_held = p.idle_and_frames()
        self.assertEqual(held, 180)
        release(x + 100, y)
        p.wait_probe("!probe.camera(3)")
        # 100 page pixels are 100 x 640 / (the picture's width on the page) client
        # pixels, each 0.01 radians of yaw (a pixel's rounding either way).
        released_yaw = p.probe("camera", 1)
        self.assertAlmostEqual(abs(released_yaw - start_yaw), 100 * CLIENT_WIDTH / css_width * 0.01, delta=0.02)
        # The idle count falls by one a frame from 180 after the last dragged frame
        # (at most every frame since the read above)...
        idle, frames = p.idle_and_frames()
        self.assertLessEqual(idle, 180)
        self.assertGreaterEqual(idle, 180 - (frames - frames_held))
        p.wait_frames(10)
        idle_later, frames_later = p.idle_and_frames()
        self.assertEqual(idle - idle_later, frames_later - frames)
        self.assertEqual(p.probe("camera", 1), released_yaw)
        # ...and at 0 the scene turns by itself again.
        p.wait_probe("probe.camera(2) === 0")
        p.wait_frames(3)
        self.assertGreater(p.probe("camera", 1), released_yaw)

    def test_mouse_drag_turns_the_view_and_it_turns_by_itself_again(self):
        p = self.program
        self.drag_and_watch_the_auto_orbit(lambda x, y: p.mouse("mousePressed", x, y, 1),
                                           lambda x, y: p.mouse("mouseMoved", x, y, 1),
                                           lambda x, y: p.mouse("mouseReleased", x, y, 0))

    def test_one_finger_drag_turns_the_view(self):
        p = self.program
        self.drag_and_watch_the_auto_orbit(lambda x, y: p.touch("touchStart", x, y),
                                           lambda x, y: p.touch("touchMove", x, y),
                                           lambda x, y: p.touch("touchEnd", x, y))

    def test_full_screen_keeps_drags_right_in_the_letterbox_and_escape_leaves_it(self):
        # A wide screen: the 4:3 picture has bars at its sides.
        p = self.program
        p.page.call("Emulation.setDeviceMetricsOverride", width=1000, height=500, deviceScaleFactor=1, mobile=False)
        click(p.page, "#fullscreen")
        p.page.wait_for("document.fullscreenElement === canvas && canvas.getBoundingClientRect().width === 1000",
                        SECONDS)
        # A press on a bar is outside the window: no drag.
        p.mouse("mousePressed", 40, 250, 1)
        p.wait_frames(3)
        self.assertEqual(p.probe("camera", 3), 0)
        p.mouse("mouseReleased", 40, 250, 0)
        for name, press, move, release in (
                ("mouse", lambda x, y: p.mouse("mousePressed", x, y, 1), lambda x, y: p.mouse("mouseMoved", x, y, 1),
                 lambda x, y: p.mouse("mouseReleased", x, y, 0)),
                ("touch", lambda x, y: p.touch("touchStart", x, y), lambda x, y: p.touch("touchMove", x, y),
                 lambda x, y: p.touch("touchEnd", x, y))):
            with self.subTest(name):
                self.drag_and_watch_the_auto_orbit(press, move, release)
        save_picture(p.page, "web-fullscreen.png")
        p.page.key_event("keyDown", "Escape", "Escape", 27)
        p.page.key_event("keyUp", "Escape", "Escape", 27)
        p.page.wait_for("document.fullscreenElement === null", SECONDS)

    def test_screenshot_of_the_page(self):
        # The README's picture: the sphere in the inflow's stream, the canvas
        # in the page with nothing over it.
        p = self.program
        p.key("b")
        p.key("x")
        p.wait_frames(150)
        self.assertTrue(p.evaluate(STATUS + ".hidden"))
        save_picture(p.page, "web.png")
        picture = Image.open(os.path.join(os.environ["TANKFLOW_PICTURES"], "web.png"))
        left, top, width, height = (round(v) for v in p.evaluate(
            "(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"))
        colours = picture.crop((left, top, left + width, top + height)).getcolors(width * height)
        counts = {colour: count for count, colour in colours}
        # The scene's background over much of the canvas, and the scene (the
        # tank's edges, the floor, the tracers' many colours) over the rest.
        self.assertGreater(counts.get((0x40, 0x40, 0x40), 0), width * height // 4)
        self.assertGreater(len(counts), 200)
        self.assertEqual(picture.getpixel((left - 2, top + height // 2)), (0x20, 0x20, 0x20))  # the page

    def test_a_stop_or_a_lost_picture_shows_in_the_page_and_reload_starts_again(self):
        p = self.program
        stops = {
            "abort": ("setTimeout(() => Module._tankflow_probe_abort())", "tankflow stopped: "),
            "uncaught exception": ("setTimeout(() => { throw new Error('thrown in a task'); })",
                                   "tankflow stopped: "),
            "context lost": ("canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()",
                             "The picture was lost"),
        }
        for name, (stop, said) in stops.items():
            with self.subTest(name):
                self.assertTrue(p.evaluate(STATUS + ".hidden"))
                p.evaluate(stop)
                p.page.wait_for(STATUS + ".classList.contains('failure') && !%s.hidden" % STATUS, SECONDS)
                english, japanese = p.evaluate(STATUS_TEXT)
                self.assertTrue(english.startswith(said), english)
                self.assertIn("Reload", english)
                self.assertIn("再読み込み", japanese)
                p.evaluate("window.beforeReload = true")
                click(p.page, "#reload")
                p.page.wait_for("window.beforeReload === undefined && document.readyState === 'complete'", SECONDS)
                p = self.program = ProgramPage(p.page)
                p.page.wait_for(STATUS + ".hidden", SECONDS)

    def test_buttons_work_from_the_keyboard_and_a_press_on_the_canvas_selects_nothing(self):
        p = self.program
        # Tab reaches each button in turn.
        seen = []
        for _ in range(12):
            p.page.key_event("keyDown", "Tab", "Tab", 9)
            p.page.key_event("keyUp", "Tab", "Tab", 9)
            seen.append(p.evaluate("document.activeElement.dataset.key || document.activeElement.id"))
            if seen[-1] == "b":
                break
        self.assertEqual([key for key in seen if key in "zxcvb"], ["z", "x", "c", "v", "b"])
        # Enter and Space press the focused button's key for as long as they
        # are held, and the key comes back up.
        for name, code, on in (("Enter", "Enter", True), (" ", "Space", False)):
            with self.subTest(code):
                key_code = 13 if code == "Enter" else 32
                p.page.key_event("keyDown", code, name, key_code)
                p.wait_probe("probe.key_down(%d)" % ord("B"))
                p.wait_probe("(probe.switches() & 8) === %d" % (8 if on else 0))
                p.wait_frames(3)
                self.assertEqual(p.probe("key_down", ord("B")), 1)
                p.page.key_event("keyUp", code, name, key_code)
                p.wait_probe("!probe.key_down(%d)" % ord("B"))
        # A press on the canvas starts a drag, not a text selection: its
        # default is prevented. (Chromium starts no selection from a canvas
        # even so; other browsers select the page's text as the drag leaves it.)
        x, y = p.evaluate("(() => { const r = canvas.getBoundingClientRect();"
                          " addEventListener('mousedown', event => window.pressPrevented = event.defaultPrevented);"
                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        p.mouse("mousePressed", x, y, 1)
        p.mouse("mouseReleased", x, y, 0)
        self.assertIs(p.page.wait_for("window.pressPrevented !== undefined && [window.pressPrevented]")[0], True)


class PageAroundTheProgramTest(unittest.TestCase):
    """The page before the program runs: its download's progress, and the browsers
    it cannot run in."""

    @classmethod
    def setUpClass(cls):
        cls.site = StaticSite(os.environ["TANKFLOW_PROBE_SITE"])

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def test_loading_shows_its_progress_until_the_window_appears(self):
        # Every state the status box takes, recorded as it changes from the
        # document's start, on a download slowed to take seconds.
        record = """window.statesSeen = [];
            new MutationObserver(() => {
                const box = document.getElementById('status');
                const progress = box && box.querySelector('progress');
                if (!progress)
                    return;
                const state = [box.hidden ? 'hidden' : box.querySelector('p').textContent,
                               progress.getAttribute('value')];
                if (JSON.stringify(state) !== JSON.stringify(statesSeen[statesSeen.length - 1]))
                    statesSeen.push(state);
            }).observe(document, {subtree: true, childList: true, attributes: true, characterData: true});"""
        wasm = os.path.getsize(os.path.join(os.environ["TANKFLOW_PROBE_SITE"], "tankflow.wasm"))
        with Chromium() as browser:
            page = browser.open("about:blank", before=record)
            page.call("Network.enable")
            page.call("Network.emulateNetworkConditions", offline=False, latency=0,
                      downloadThroughput=wasm / 4, uploadThroughput=-1)
            page.navigate(self.site.url + "index.html")
            page.wait_for("document.getElementById('progress').getAttribute('value') > 0.3", SECONDS)
            save_picture(page, "web-loading.png")
            page.wait_for(STATUS + ".hidden && getComputedStyle(canvas).visibility === 'visible'", SECONDS)
            states = page.evaluate("statesSeen")
        downloads = [(text, float(value)) for text, value in states if text.startswith("Downloading")]
        self.assertGreater(len(downloads), 3, states)
        for text, _ in downloads:
            self.assertRegex(text, r"^Downloading tankflow: \d+\.\d of %.1f MB$" % (wasm / 1e6))
        fractions = [value for _, value in downloads]
        self.assertEqual(fractions, sorted(fractions))
        self.assertEqual(fractions[-1], 1.0)
        # Then compiling, without a value, until the window replaces it.
        last = max(i for i, (text, _) in enumerate(states) if text.startswith("Downloading"))
        after = states[last + 1:]
        self.assertIn(["Compiling tankflow…", None], after)
        self.assertEqual(states[-1][0], "hidden")

    def test_a_browser_without_what_the_program_needs_is_told_what_to_do(self):
        hide_simd = """{ const validate = WebAssembly.validate;
            WebAssembly.validate = bytes => !new Uint8Array(bytes).includes(0xfd) && validate(bytes); }"""
        cases = (
            ("WebGL 2", ["--disable-webgl2"], None, "does not offer WebGL 2", "hardware acceleration"),
            ("WebAssembly SIMD", [], hide_simd, "cannot run WebAssembly SIMD", "Update the browser"),
        )
        for missing, switches, before, said, advice in cases:
            with self.subTest(missing), Chromium(switches=switches) as browser:
                page = browser.open(self.site.url + "index.html", before=before)
                page.wait_for(STATUS + ".classList.contains('failure')", SECONDS)
                english, japanese = page.evaluate(STATUS_TEXT)
                self.assertIn(said, english)
                self.assertIn(advice, english)
                self.assertIn("open the page in a current", english)
                self.assertIn(missing, japanese)
                # The program was never started (not fetched, no message box),
                # and the page offers no keys for it.
                self.assertEqual(page.evaluate(
                    "[typeof Module, performance.getEntriesByType('resource').map(e => e.name)"
                    ".filter(n => /tankflow\\.(js|wasm)$/.test(n)).length,"
                    " document.getElementById('message-box').open, document.getElementById('buttons').hidden]"),
                    ["undefined", 0, False, True])
                if missing == "WebGL 2":
                    save_picture(page, "web-no-webgl2.png")


class OfflineTest(unittest.TestCase):
    """The site kept by its service worker, on a copy of the page's folder served
    and taken away again on one port."""

    def test_after_one_visit_the_page_starts_offline_and_a_new_build_replaces_it(self):
        with tempfile.TemporaryDirectory() as folder, Chromium() as browser:
            site_folder = shutil.copytree(os.environ["TANKFLOW_PROBE_SITE"], os.path.join(folder, "site"))

            def worker(name):
                """A constant of the site's service worker, as its source writes it."""
                with open(os.path.join(site_folder, "sw.js")) as file:
                    return re.search(r"const %s = (.*);" % name, file.read()).group(1)

            def cache_name():
                return worker("CACHE").strip("'")

            def kept_files():
                return sorted(page.evaluate("caches.keys().then(names => Promise.all(names.map(name =>"
                                            " caches.open(name).then(cache => cache.keys()).then(requests =>"
                                            " requests.map(r => name + ' ' + new URL(r.url).pathname)))))"
                                            ".then(lists => lists.flat())"))

            first = cache_name()
            site = StaticSite(site_folder)
            try:
                page = browser.open(site.url + "index.html")
                ProgramPage(page)
                page.wait_for("navigator.serviceWorker.controller !== null", SECONDS)
                self.assertEqual(page.call("Page.getInstallabilityErrors")["installabilityErrors"], [])
                page.wait_for("caches.has(%r)" % first, SECONDS)
                # Exactly the site's files, the page under its folder's name too.
                served = sorted(["/"] + ["/" + name for name in os.listdir(site_folder) if name != "sw.js"])
                page.wait_for("caches.open(%r).then(cache => cache.keys()).then(r => r.length === %d)"
                              % (first, len(served)), SECONDS)
                self.assertEqual(kept_files(), [first + " " + path for path in served])
            finally:
                site.close()
            # No server: the page and the program from the kept files.
            page.navigate(site.url + "index.html")
            ProgramPage(page).page.wait_for(STATUS + ".hidden", SECONDS)

            # A later build changes one file and so the worker's cache name.
            with open(os.path.join(site_folder, "page.css"), "a") as file:
                file.write("/* a later build */\n")
            files = [name for name in worker("FILES").strip("[]").replace("'", "").split(", ") if name != "./"]
            subprocess.run(["cmake", "-DSITE=" + site_folder, "-DFILES=" + ";".join(files), "-P",
                            os.environ["TANKFLOW_SERVICE_WORKER_SCRIPT"]], check=True)
            second = cache_name()
            self.assertNotEqual(second, first)
            # The next visit with the network installs it in place of the old.
            site = StaticSite(site_folder, port=site.port)
            try:
                page.navigate(site.url + "index.html")
                page.wait_for("caches.keys().then(names => names.join() === %r)" % second, SECONDS)
            finally:
                site.close()
            page.navigate(site.url + "index.html")
            ProgramPage(page).page.wait_for(STATUS + ".hidden", SECONDS)
            self.assertTrue(page.evaluate("fetch('page.css').then(r => r.text())").endswith("/* a later build */\n"))


class DamagedOverlayTest(unittest.TestCase):
    """A program whose overlay image is damaged: the scene's message in the page's dialog."""

    def test_message_shows_in_the_pages_dialog(self):
        with StaticSite(os.environ["TANKFLOW_BROKEN_OVERLAY_SITE"]) as site, Chromium() as browser:
            page = browser.open(site.url + "index.html")
            dialog = "document.getElementById('message-box')"
            page.wait_for(dialog + ".open", SECONDS)
            self.assertEqual(page.evaluate(dialog + ".querySelector('.caption').textContent"), "Error")
            self.assertEqual(page.evaluate(dialog + ".querySelector('.text').textContent"),
                             "テクスチャがロードできませんでした.")
            # The window was never shown: start-up failed before it.
            self.assertEqual(page.evaluate("getComputedStyle(canvas).visibility"), "hidden")
            # Modal: the program waits in MessageBoxA until OK closes it.
            click(page, "#message-box-ok")
            page.wait_for("!" + dialog + ".open", SECONDS)
            # Then the program has ended: the page says so, and its keys are
            # the page's again.
            page.wait_for(STATUS + ".classList.contains('failure')", SECONDS)
            self.assertTrue(page.evaluate(STATUS_TEXT)[0].startswith("tankflow has ended."))
            self.assertFalse(key_taken(page, "z"))


if __name__ == "__main__":
    unittest.main()
