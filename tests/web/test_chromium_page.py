"""The harness itself, on a page of its own (probe/): each renderer brings up
WebGL 2 and draws, screenshots show the canvas's pixels, keys and drags arrive
as a keyboard and a mouse send them, waits fail at their deadline with what
the page said, and closing leaves no process and no profile behind."""

import os
import pathlib
import signal
import unittest

from chromium_page import BrowserError, Chromium, StaticSite

PROBE = pathlib.Path(__file__).parent / "probe"
CLEAR = (0, 102, 204)      # the probe's clear colour (0, 0.4, 0.8) in bytes
TRIANGLE = (255, 0, 255)
PAGE = (0, 0, 0)           # the body around the 640 x 480 canvas


class ChromiumPageTest(unittest.TestCase):
    def test_each_renderer_draws_webgl2_and_takes_input(self):
        renderers = {"swiftshader": "SwiftShader", "gl-egl": "llvmpipe"}
        for renderer, name in renderers.items():
            with self.subTest(renderer=renderer), StaticSite(PROBE) as site, Chromium(renderer) as browser:
                page = browser.open(site.url + "index.html")
                page.wait_for("probe.frames >= 10")
                self.assertEqual(page.evaluate("probe.errors"), [])
                self.assertIn(name, page.evaluate("""(() => {
                    const gl = document.getElementById('canvas').getContext('webgl2');
                    return gl.getParameter(gl.getExtension('WEBGL_debug_renderer_info').UNMASKED_RENDERER_WEBGL);
                })()"""))

                picture = page.screenshot()
                self.assertEqual(picture.size, (800, 600))
                for point, colour in (((1, 1), CLEAR), ((638, 478), CLEAR), ((320, 240), TRIANGLE),
                                      ((640, 240), PAGE), ((320, 480), PAGE)):
                    self.assertEqual(picture.getpixel(point), colour, "pixel %s" % (point,))

                page.press_key("KeyZ")
                page.press_key("KeyB")
                page.drag((100, 100), (160, 130))
                self.assertEqual(page.wait_for("probe.keys.length === 2 && probe.keys"), ["KeyZ:90", "KeyB:66"])
                self.assertEqual(page.evaluate("probe.drag"), {"x": 60, "y": 30})
                self.assertEqual(page.console(), [])

    def test_waits_end_at_their_deadline_and_errors_carry_the_page_message(self):
        with StaticSite(PROBE) as site, Chromium() as browser:
            page = browser.open(site.url + "index.html")
            page.evaluate("console.log('seen', 42)")
            with self.assertRaisesRegex(BrowserError, r"probe.frames < 0(.|\n)*timed out(.|\n)*log: seen 42"):
                page.wait_for("probe.frames < 0", seconds=0.5)
            with self.assertRaisesRegex(BrowserError, "ReferenceError: nowhere is not defined"):
                page.evaluate("nowhere.to.be.found")
            with self.assertRaisesRegex(BrowserError, "ERR_"):
                page.navigate("http://127.0.0.1:1/")

    def test_close_ends_every_process_and_removes_the_profile(self):
        # Helpers that outlive the browser, made to by stopping them before the
        # browser's main process is killed: close() must end them all the same.
        with StaticSite(PROBE) as site:
            browser = Chromium()
            page = browser.open(site.url + "index.html")
            page.wait_for("probe.frames >= 1")
            group, profile = browser._process.pid, browser._profile
            helpers = [pid for pid in browser.processes() if pid != group]
            self.assertGreaterEqual(len(helpers), 2)  # at least the GPU process and the page's renderer
            try:
                for pid in helpers:
                    os.kill(pid, signal.SIGSTOP)
                os.kill(group, signal.SIGKILL)
                browser.close()
                self.assertEqual(browser.processes(), [])
                self.assertFalse(os.path.exists(profile))
            finally:
                for pid in browser.processes():
                    os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
