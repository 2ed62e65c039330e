"""The page in headless Chromium, driven over the DevTools protocol and served
from 127.0.0.1: WebGL 2 comes up without GL errors, the overlay is the image's
texels exactly, the keys (from the keyboard and from the page's buttons) switch
the flow's features, a mouse or one-finger drag turns the view and the view
turns by itself again 180 frames later, and a damaged overlay shows the
program's message in the page's dialog.

The pages are the test builds of the program (PageProbe.cpp): their exports
read the program's state between frames. Every wait has a deadline; nothing
sleeps a fixed time for something to happen.

Usage: page_test.py PROBE_SITE BROKEN_OVERLAY_SITE OVERLAY_PNG SCREENSHOT_PNG
"""

import base64
import functools
import http.server
import json
import os
import shutil
import signal
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
import zlib

import websocket

PROBE_SITE, BROKEN_OVERLAY_SITE, OVERLAY_PNG, SCREENSHOT_PNG = sys.argv[1:5]
del sys.argv[1:5]

DEADLINE = 60.0  # seconds for anything to happen on a loaded machine
CLIENT_WIDTH, CLIENT_HEIGHT = 640, 480
OVERLAY_LEFT, OVERLAY_TOP = 192, 352  # where the overlay's 448 x 128 texels land, as natively

# Counts the program's frames (each Present waits for one animation frame) and
# keeps what the page reports, from before the page's own scripts run.
FRAME_COUNTER = """
window.tankflowFrames = 0;
window.tankflowErrors = [];
const originalRequestAnimationFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = callback => {
    window.tankflowFrames++;
    return originalRequestAnimationFrame(callback);
};
window.addEventListener('error', event => window.tankflowErrors.push(String(event.message)));
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """A folder served on 127.0.0.1 at a port of the system's choosing."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), handler)
        self.server.daemon_threads = True
        self.url = 'http://127.0.0.1:%d/index.html' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='tankflow-chromium-')
        # Its own session, so that its helper processes, which outlive the
        # browser for a while, end with it.
        self.process = subprocess.Popen(
            ['chromium', '--headless=new', '--no-sandbox', '--remote-debugging-port=0',
             '--user-data-dir=' + self.profile, '--window-size=800,700', '--no-first-run',
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding', 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        port = self.wait_for(lambda: self._read_port(port_file), 'Chromium to open its DevTools port')
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%s/json' % port))
        page = next(t for t in targets if t['type'] == 'page')
        self.socket = websocket.create_connection(page['webSocketDebuggerUrl'], suppress_origin=True,
                                                  timeout=DEADLINE)
        self.next_id = 0
        self.events = []
        self.call('Runtime.enable')
        self.call('Page.enable')
        self.call('Page.addScriptToEvaluateOnNewDocument', source=FRAME_COUNTER)

    @staticmethod
    def _read_port(path):
        try:
            with open(path) as file:
                lines = file.read().split()
            return lines[0] if len(lines) >= 2 else None
        except FileNotFoundError:
            return None

    def close(self):
        self.socket.close()
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    @staticmethod
    def wait_for(condition, what, deadline=DEADLINE):
        end = time.monotonic() + deadline
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError('timed out waiting for ' + what)
            time.sleep(0.05)

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == self.next_id:
                if 'error' in message:
                    raise AssertionError('%s: %s' % (method, message['error']))
                return message['result']
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, awaitPromise=True, returnByValue=True)
        if 'exceptionDetails' in result:
            raise AssertionError('%s threw %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def console_errors(self):
        errors = []
        for event in self.events:
            if event.get('method') == 'Runtime.exceptionThrown':
                errors.append(json.dumps(event['params']['exceptionDetails']))
            elif event.get('method') == 'Runtime.consoleAPICalled' and event['params']['type'] == 'error':
                errors.append(' '.join(str(a.get('value')) for a in event['params']['args']))
        return errors

    def open(self, url):
        self.events.clear()
        self.call('Page.navigate', url=url)

    def frames(self):
        return self.evaluate('window.tankflowFrames || 0')

    def wait_frames(self, count):
        """Waits until the program has drawn `count` more frames."""
        target = self.frames() + count
        self.wait_for(lambda: self.frames() >= target, '%d frames' % count)

    def probe(self, name, *args):
        return self.evaluate('Module._tankflow_probe_%s(%s)' % (name, ', '.join(str(a) for a in args)))

    def key(self, letter):
        """Presses and releases a letter key, holding it two frames: the program
        reads its keys once a frame."""
        for kind in ('keyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', type=kind, key=letter, code='Key' + letter.upper(),
                      text=letter if kind == 'keyDown' else '', windowsVirtualKeyCode=ord(letter.upper()))
            self.wait_frames(2)

    def element_center(self, selector):
        return self.evaluate(
            '(() => { const r = document.querySelector(%s).getBoundingClientRect();'
            ' return [r.left + r.width / 2, r.top + r.height / 2, r.width]; })()' % json.dumps(selector))

    def mouse(self, kind, x, y, buttons):
        self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left',
                  buttons=buttons, clickCount=1 if kind != 'mouseMoved' else 0)


def overlay_rgba(path):
    """The overlay PNG's texels, RGBA rows top first (8-bit RGBA, not interlaced,
    the format of assets/overlay.png)."""
    with open(path, 'rb') as file:
        data = file.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    position, chunks, header = 8, b'', None
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            chunks += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), header
    raw = zlib.decompress(chunks)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


class RunningPageTest(unittest.TestCase):
    """The program's page, started afresh for each test."""

    @classmethod
    def setUpClass(cls):
        cls.site = Site(PROBE_SITE)
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def setUp(self):
        self.browser.open(self.site.url)
        self.browser.wait_for(lambda: self.browser.evaluate(
            "typeof Module !== 'undefined' && typeof Module._tankflow_probe_switches === 'function'"),
            'the program to load')
        self.browser.wait_for(lambda: self.browser.frames() >= 3, 'the first frames')

    def test_webgl2_comes_up_without_gl_errors(self):
        b = self.browser
        b.wait_frames(10)
        self.assertEqual(b.probe('gl_error'), 0)
        self.assertEqual(b.console_errors(), [])
        self.assertEqual(b.evaluate('window.tankflowErrors'), [])
        self.assertEqual(b.evaluate('document.title'), '流体の対流シミュレーション tankflow')
        self.assertEqual(b.evaluate("[canvas.width, canvas.height, getComputedStyle(canvas).visibility]"),
                         [CLIENT_WIDTH, CLIENT_HEIGHT, 'visible'])
        self.assertFalse(b.evaluate("document.getElementById('message-box').open"))
        # The canvas keeps the client area's aspect whatever size it is shown at.
        width, height = b.evaluate('[canvas.clientWidth, canvas.clientHeight]')
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)

    def test_picture_has_the_scenes_colours_and_the_overlays_texels_as_natively(self):
        b = self.browser
        b.wait_frames(2)
        address = b.probe('back_buffer')
        self.assertTrue(address)
        size = CLIENT_WIDTH * CLIENT_HEIGHT * 4
        picture = base64.b64decode(b.evaluate(
            '(() => { const bytes = Module.HEAPU8.subarray(%d, %d); let text = "";'
            ' for (let i = 0; i < bytes.length; i += 8192)'
            ' text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));'
            ' return btoa(text); })()' % (address, address + size)))
        self.assertEqual(len(picture), size)
        # As the desktop test counts them (tests/app/ProgramPictureTest.cpp), in
        # A8R8G8B8: the background, the floor grid's peach and the x axis's red
        # blended over it (red, green and blue within 2, for rounding), the
        # tank's opaque edges. The
        # vertex colours reach WebGL 2 as R, G, B, A bytes swizzled back in the
        # shader; a missed swizzle swaps red and blue here.
        pixels = [int.from_bytes(picture[i:i + 4], 'little') for i in range(0, size, 4)]

        def near(pixel, colour):
            return all(abs((pixel >> s & 0xFF) - (colour >> s & 0xFF)) <= 2 for s in (0, 8, 16))

        self.assertGreater(pixels.count(0xff404040), CLIENT_WIDTH * CLIENT_HEIGHT // 4)
        self.assertGreater(sum(1 for p in pixels if near(p, 0xff706054)), 500)
        self.assertGreater(sum(1 for p in pixels if near(p, 0xffb8504a)), 50)
        # The overlay's badges share the tank's colour: its edges are counted
        # outside the overlay.
        edges = sum(1 for i, p in enumerate(pixels) if p == 0xff90e0ff and not (
            i % CLIENT_WIDTH >= OVERLAY_LEFT and i // CLIENT_WIDTH >= OVERLAY_TOP))
        self.assertGreater(edges, 300)
        width, height, rows = overlay_rgba(OVERLAY_PNG)
        self.assertEqual((width, height), (448, 128))
        opaque = 0
        for y in range(height):
            for x in range(width):
                r, g, bl, a = rows[y][4 * x:4 * x + 4]
                if a != 0xFF:
                    continue
                opaque += 1
                at = ((OVERLAY_TOP + y) * CLIENT_WIDTH + OVERLAY_LEFT + x) * 4
                # Back-buffer pixels are A8R8G8B8: bytes B, G, R, A.
                self.assertEqual(tuple(picture[at:at + 4]), (bl, g, r, 0xFF), (x, y))
        self.assertGreater(opaque, 2000)

    def test_keys_switch_the_features(self):
        b = self.browser
        wall, upright, sphere = (5, 8, 10), (12, 10, 10), (17, 15, 7)  # a cell of each obstacle
        for letter, bit, cell in (('c', 2, wall), ('v', 4, upright), ('b', 8, sphere)):
            self.assertEqual(b.probe('switches') & bit, 0, letter)
            self.assertEqual(b.probe('cell_solid', *cell), 0, letter)
            b.key(letter)
            self.assertEqual(b.probe('switches') & bit, bit, letter)
            self.assertEqual(b.probe('cell_solid', *cell), 1, letter)
            b.key(letter)
            self.assertEqual(b.probe('switches') & bit, 0, letter)
            self.assertEqual(b.probe('cell_solid', *cell), 0, letter)
        # X drives the five inflow cells; the fluid starts at rest.
        self.assertEqual(b.probe('max_speed'), 0.0)
        b.key('x')
        self.assertEqual(b.probe('switches') & 1, 1)
        b.wait_frames(5)
        self.assertGreater(b.probe('max_speed'), 0.1)
        # Z starts the flow over: at rest again once the inflow is off.
        b.key('x')
        b.key('z')
        self.assertEqual(b.probe('switches'), 0)
        self.assertLess(b.probe('max_speed'), 1e-6)

    def test_buttons_press_the_keys(self):
        b = self.browser
        # The quickest tap there is: down and up in one task of the page. The
        # page holds the key for two frames, or the program would not see it.
        b.evaluate("(() => { const button = document.querySelector('#buttons button[data-key=\"b\"]');"
                   " for (const type of ['pointerdown', 'pointerup'])"
                   " button.dispatchEvent(new PointerEvent(type, {bubbles: true})); })()")
        b.wait_for(lambda: b.probe('switches') & 8, 'the sphere to come')
        self.assertEqual(b.probe('cell_solid', 17, 15, 7), 1)

    def drag_and_watch_the_auto_orbit(self, press, move, release):
        b = self.browser
        left, top, css_width = b.evaluate(
            '(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width]; })()')
        press(left + 100, top + 100)
        b.wait_for(lambda: b.probe('camera', 3), 'the drag to start')
        b.wait_frames(2)  # the auto-orbit stops once a dragging frame has run
        start_yaw = b.probe('camera', 1)
        move(left + 200, top + 100)
        b.wait_frames(2)
        release(left + 200, top + 100)
        b.wait_for(lambda: not b.probe('camera', 3), 'the drag to end')
        # 100 page pixels are 100 × 640 / (the canvas's width on the page) client
        # pixels, each 0.01 radians of yaw (a pixel's rounding either way).
        released_yaw = b.probe('camera', 1)
        turned = released_yaw - start_yaw
        self.assertAlmostEqual(abs(turned), 100 * CLIENT_WIDTH / css_width * 0.01, delta=0.02)
        # The idle count falls by one a frame from 180 after the last dragged frame...
        idle, frames = b.probe('camera', 2), b.frames()
        self.assertGreater(idle, 100)
        self.assertLessEqual(idle, 180)
        b.wait_frames(10)
        later_idle, later_frames = b.probe('camera', 2), b.frames()
        self.assertAlmostEqual(idle - later_idle, later_frames - frames, delta=1)
        held = b.probe('camera', 1)
        self.assertEqual(held, released_yaw)
        # ...and at 0 the scene turns by itself again.
        b.wait_for(lambda: b.probe('camera', 2) == 0, 'the idle frames to run out')
        b.wait_frames(3)
        self.assertGreater(b.probe('camera', 1), held)

    def test_mouse_drag_turns_the_view_and_it_turns_by_itself_again(self):
        b = self.browser
        self.drag_and_watch_the_auto_orbit(
            lambda x, y: b.mouse('mousePressed', x, y, 1),
            lambda x, y: b.mouse('mouseMoved', x, y, 1),
            lambda x, y: b.mouse('mouseReleased', x, y, 0))

    def test_one_finger_drag_turns_the_view(self):
        b = self.browser

        def touch(kind, x, y):
            points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': 1}]
            b.call('Input.dispatchTouchEvent', type=kind, touchPoints=points)

        self.drag_and_watch_the_auto_orbit(
            lambda x, y: touch('touchStart', x, y),
            lambda x, y: touch('touchMove', x, y),
            lambda x, y: touch('touchEnd', x, y))

    def test_screenshot_of_the_page(self):
        # The README's picture: the sphere in the inflow's stream.
        b = self.browser
        b.key('b')
        b.key('x')
        b.wait_frames(150)
        shot = base64.b64decode(b.call('Page.captureScreenshot', format='png')['data'])
        self.assertEqual(shot[:8], b'\x89PNG\r\n\x1a\n')
        with open(SCREENSHOT_PNG + '.tmp', 'wb') as file:
            file.write(shot)
        os.replace(SCREENSHOT_PNG + '.tmp', SCREENSHOT_PNG)


class DamagedOverlayPageTest(unittest.TestCase):
    """A program whose overlay image is damaged: the scene's message, in the page's dialog."""

    def test_message_shows_in_the_pages_dialog(self):
        site = Site(BROKEN_OVERLAY_SITE)
        browser = Browser()
        try:
            browser.open(site.url)
            dialog = "document.getElementById('message-box')"
            browser.wait_for(lambda: browser.evaluate(dialog + '.open'), 'the dialog')
            self.assertEqual(browser.evaluate(dialog + ".querySelector('.caption').textContent"), 'Error')
            self.assertEqual(browser.evaluate(dialog + ".querySelector('.text').textContent"),
                             'テクスチャがロードできませんでした.')
            # Modal: the program waits in MessageBoxA until OK closes it.
            x, y, _ = browser.element_center('#message-box-ok')
            browser.mouse('mousePressed', x, y, 1)
            browser.mouse('mouseReleased', x, y, 0)
            browser.wait_for(lambda: not browser.evaluate(dialog + '.open'), 'the dialog to close')
            self.assertEqual(browser.evaluate('window.tankflowFrames'), 0)
        finally:
            browser.close()
            site.close()


if __name__ == '__main__':
    unittest.main(verbosity=2)
