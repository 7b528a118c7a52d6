#!/usr/bin/python3
"""The web panel in headless Chromium against the real gateway and simulator.

    web_panel_test.py --gateway P --sim P --cli P --page-dir DIR [unittest names...]

Exit status 77 (skipped) when the browser, chromedriver or Selenium is missing,
or when the gateway does not take a configuration with a web panel.
"""

import argparse
import json
import os
import sys
import time
import unittest

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import web_support as ws  # noqa: E402
from web_support import wait_until  # noqa: E402

SWITCHER = "studio-router"


def page_routes(driver):
    """The input each output shows as on air, None where none is lit."""
    return driver.execute_script("""
        const out = [];
        for (let o = 1; o <= 8; ++o) {
          const on = document.querySelector(
              `section.switcher button.xp[data-output="${o}"][aria-pressed="true"]`);
          out.push(on ? Number(on.dataset.input) : null);
        }
        return out;""")


def cell(driver, output, input_):
    return driver.find_element(
        "css selector", f'section.switcher button.xp[data-output="{output}"][data-input="{input_}"]')


def lock_button(driver, output):
    return driver.find_element("css selector", f'section.switcher button.lock[data-output="{output}"]')


def umd_field(driver, window):
    return driver.find_element("css selector", f'section.multiviewer input.umd[data-window="{window}"]')


def messages(driver):
    return driver.find_element("id", "messages").text


def connected(driver):
    return driver.execute_script(
        "return !document.body.classList.contains('disconnected') &&"
        " document.querySelectorAll('section.switcher button.xp').length === 64")


def open_page(driver, url):
    driver.get(url)
    assert wait_until(lambda: connected(driver), 10), "the page never connected"


class Rig(unittest.TestCase):
    """One simulator and one gateway per class; a browser per test."""

    web = {}
    multiviewers = None

    @classmethod
    def setUpClass(cls):
        cls.sim = ws.Simulator(ws.free_port(ws.socket.SOCK_DGRAM))
        cls.gateway = ws.Gateway(cls.sim.port, cls.prepare_web(), cls.multiviewers)
        if not cls.gateway.start():
            log = cls.gateway.log()
            cls.gateway.stop()
            cls.sim.stop()
            raise AssertionError(f"the gateway did not start:\n{log}")

    @classmethod
    def prepare_web(cls):
        return dict(cls.web)

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.sim.stop()

    def setUp(self):
        self.drivers = []

    def tearDown(self):
        for d in self.drivers:
            d.quit()

    def browser(self, **kw):
        d = ws.browser(**kw)
        self.drivers.append(d)
        return d

    def router(self):
        c = ws.RouterClient(self.gateway.router_port)
        self.addCleanup(c.close)
        self.assertTrue(c.wait_for("END PRELUDE:"), "no router-protocol prelude")
        return c

    def wait_routes(self, driver, output, input_, timeout=5):
        ok = wait_until(lambda: page_routes(driver)[output - 1] == input_, timeout)
        self.assertTrue(ok, f"output {output} never showed input {input_}: {page_routes(driver)}")


class GridTest(Rig):
    def test_click_sends_exactly_the_routing_text_and_lights_the_crosspoint(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        cases = [(8, 3, "3V8."), (1, 6, "6V1."), (8, 1, "1V8.")]
        for output, input_, text in cases:
            with self.subTest(output=output, input=input_):
                mark = self.sim.mark()
                cell(d, output, input_).click()
                self.wait_routes(d, output, input_)
                self.sim.settle()
                self.assertEqual(self.sim.routing_texts(mark), [text])
                lit = [i for i in range(1, 9)
                       if cell(d, output, i).get_attribute("aria-pressed") == "true"]
                self.assertEqual(lit, [input_])
                self.assertEqual(cell(d, output, input_).get_attribute("aria-label"),
                                 f"Output {output} from input {input_}")

    def test_preselect_then_take_sends_one_salvo(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        before = page_routes(d)
        mark = self.sim.mark()
        d.find_element("css selector", "section.switcher button.mode").click()
        for output, input_ in [(1, 7), (4, 7), (8, 7), (2, 5)]:
            cell(d, output, input_).click()
        # Picking another input for output 4 replaces its pick; a second click on a
        # pick drops it.
        cell(d, 4, 2).click()
        cell(d, 2, 5).click()
        cell(d, 2, 5).click()
        take = d.find_element("css selector", "section.switcher button.take")
        self.assertEqual(take.text, "TAKE (4)")
        self.assertEqual(len(d.find_elements("css selector", "section.switcher button.xp.pending")), 4)
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), [], "preselecting sent something")
        self.assertEqual(page_routes(d), before)
        take.click()
        self.wait_routes(d, 8, 7)
        self.sim.settle()
        self.assertEqual(sorted(self.sim.routing_texts(mark)), sorted(["7V1,8.", "2V4.", "5V2."]))
        want = list(before)
        for output, input_ in [(1, 7), (4, 2), (8, 7), (2, 5)]:
            want[output - 1] = input_
        self.assertTrue(wait_until(lambda: page_routes(d) == want, 5), page_routes(d))
        self.assertEqual(d.find_elements("css selector", "section.switcher button.xp.pending"), [])

    def test_keyboard_reaches_the_grid_moves_with_arrows_and_takes(self):
        from selenium.webdriver.common.keys import Keys

        d = self.browser()
        open_page(d, self.gateway.url)
        # Tab from the top of the page: the grid is one tab stop, right after the
        # mode button (TAKE and Clear are off with nothing picked).
        d.find_element("css selector", "body").send_keys(Keys.TAB)
        active = lambda: d.switch_to.active_element  # noqa: E731
        self.assertEqual(active().get_attribute("class"), "mode")
        active().send_keys(Keys.TAB)
        self.assertEqual(active().get_attribute("aria-label"), "Output 1 from input 1")
        for key, label in [(Keys.ARROW_RIGHT, "Output 1 from input 2"),
                           (Keys.ARROW_DOWN, "Output 2 from input 2"),
                           (Keys.END, "Output 2 from input 8"),
                           (Keys.ARROW_RIGHT, "Output 2 from input 8"),
                           (Keys.HOME, "Output 2 from input 1"),
                           (Keys.ARROW_UP, "Output 1 from input 1"),
                           (Keys.ARROW_UP, "Output 1 from input 1")]:
            active().send_keys(key)
            self.assertEqual(active().get_attribute("aria-label"), label)
        active().send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT,
                           Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(active().get_attribute("aria-label"), "Output 3 from input 5")
        mark = self.sim.mark()
        active().send_keys(Keys.ENTER)
        self.wait_routes(d, 3, 5)
        active().send_keys(Keys.ARROW_LEFT, Keys.SPACE)
        self.wait_routes(d, 3, 4)
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), ["5V3.", "4V3."])
        # Only one cell of the grid is a tab stop, and it follows the focus.
        stops = d.execute_script(
            "return [...document.querySelectorAll('section.switcher button.xp')]"
            ".filter(b => b.tabIndex === 0).map(b => b.getAttribute('aria-label'))")
        self.assertEqual(stops, ["Output 3 from input 4"])
        # The focused cell is drawn with a visible outline.
        style = d.execute_script(
            "const s = getComputedStyle(document.activeElement);"
            "return [s.outlineStyle, parseFloat(s.outlineWidth)]")
        self.assertEqual(style[0], "solid")
        self.assertGreaterEqual(style[1], 2)

    def test_locks_own_release_refuse_and_force(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        client = self.router()
        seen = client.mark()
        lock_button(d, 2).click()
        self.assertTrue(wait_until(lambda: lock_button(d, 2).text == "Mine", 5))
        self.assertTrue(client.wait_block("VIDEO OUTPUT LOCKS:", "1 L", seen), client.blocks(seen))
        lock_button(d, 2).click()
        self.assertTrue(wait_until(lambda: lock_button(d, 2).text == "Free", 5))
        # Someone else's lock: the take is refused by the gateway and says why.
        client.send_block("VIDEO OUTPUT LOCKS:", ["4 O"])
        self.assertTrue(wait_until(lambda: lock_button(d, 5).text == "Locked", 5))
        self.assertIn("locked", cell(d, 5, 1).get_attribute("class"))
        before = page_routes(d)[4]
        other = 1 if before != 1 else 2
        mark = self.sim.mark()
        cell(d, 5, other).click()
        self.assertTrue(wait_until(lambda: "Take of input" in messages(d), 5), messages(d))
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), [])
        self.assertEqual(page_routes(d)[4], before)
        # Forcing asks first; Cancel changes nothing, Force frees it.
        lock_button(d, 5).click()
        dialog = d.find_element("id", "confirm")
        self.assertTrue(wait_until(dialog.is_displayed, 2))
        self.assertIn("Output 5", d.find_element("id", "confirm-text").text)
        d.find_element("id", "confirm-cancel").click()
        time.sleep(0.3)
        self.assertEqual(lock_button(d, 5).text, "Locked")
        lock_button(d, 5).click()
        self.assertTrue(wait_until(dialog.is_displayed, 2))
        seen = client.mark()
        d.find_element("id", "confirm-ok").click()
        self.assertTrue(wait_until(lambda: lock_button(d, 5).text == "Free", 5))
        self.assertTrue(client.wait_block("VIDEO OUTPUT LOCKS:", "4 U", seen), client.blocks(seen))

    def test_labels_are_shown_as_text_never_as_markup(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        client = self.router()
        label = '<img src=x onerror="document.title=1">&amp; 中文'
        client.send_block("INPUT LABELS:", [f"2 {label}"])
        client.send_block("OUTPUT LABELS:", ["6 MON <b>7</b>"])
        heads = lambda: d.execute_script(  # noqa: E731
            "return [document.querySelectorAll('section.switcher .input-head .name')[2].textContent,"
            " document.querySelectorAll('section.switcher .output-head .name')[6].textContent]")
        self.assertTrue(wait_until(lambda: heads() == [label, "MON <b>7</b>"], 5), heads())
        self.assertEqual(d.find_elements("css selector", "section.switcher img, section.switcher b"), [])
        self.assertEqual(d.title, "KORVELIN Matrix Control")

    def test_router_protocol_take_and_a_route_behind_the_gateways_back_show(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        client = self.router()
        client.send_block("VIDEO OUTPUT ROUTING:", ["6 1"])
        self.assertTrue(client.wait_for("ACK"))
        self.wait_routes(d, 7, 2)
        run = ws.cli("matrix", "route", "4", "6", "--ip", "127.0.0.1", "--device-port",
                     str(self.sim.port), "--local-port", "0")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.wait_routes(d, 6, 4, timeout=5)


class LiveTest(Rig):
    def test_a_take_in_one_browser_shows_in_another(self):
        a = self.browser()
        b = self.browser(width=820, height=1180)
        open_page(a, self.gateway.url)
        open_page(b, self.gateway.url)
        for output, input_ in [(3, 8), (5, 2)]:
            cell(a, output, input_).click()
            self.wait_routes(b, output, input_)
        cell(b, 1, 4).click()
        self.wait_routes(a, 1, 4)

    def test_a_cut_channel_says_so_reconnects_and_shows_the_fresh_state(self):
        d = self.browser()
        open_page(d, self.gateway.url)
        banner = d.find_element("id", "banner")
        self.assertFalse(banner.is_displayed())
        self.gateway.stop()
        self.assertTrue(wait_until(banner.is_displayed, 5), "no banner after the gateway stopped")
        self.assertEqual(banner.text, "Connection lost - reconnecting...")
        # While it is away, something that answers nothing holds its port: the page's
        # tries come 1 s, 2 s, 4 s apart (the 1 s one may come before the port is held).
        tries = ws.attempts_on(self.gateway.web_port, 7.5)
        gaps = [round(b - a, 1) for a, b in zip(tries, tries[1:])]
        self.assertGreaterEqual(len(gaps), 2, tries)
        self.assertTrue(1.6 <= gaps[-2] <= 2.6 and 3.4 <= gaps[-1] <= 4.8, gaps)
        self.assertTrue(banner.is_displayed())
        # Meanwhile the switcher changes; the page must show it once back.
        current = page_routes(d)[1]
        fresh = 6 if current != 6 else 7
        run = ws.cli("matrix", "route", str(fresh), "2", "--ip", "127.0.0.1", "--device-port",
                     str(self.sim.port), "--local-port", "0")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue(self.gateway.start(), self.gateway.log())
        # The next try is 8 s after the last one.
        self.assertTrue(wait_until(lambda: not banner.is_displayed(), 15),
                        "the page did not reconnect")
        self.wait_routes(d, 2, fresh)
        mark = self.sim.mark()
        cell(d, 2, 1).click()
        self.wait_routes(d, 2, 1)
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), ["1V2."])

    def test_a_phone_scrolls_the_grid_instead_of_shrinking_it(self):
        d = self.browser(width=375, height=740, mobile=True)
        open_page(d, self.gateway.url)
        sizes = d.execute_script(
            "return [...document.querySelectorAll('button, input.umd')]"
            ".filter(b => b.offsetParent !== null)"
            ".map(b => { const r = b.getBoundingClientRect(); return [r.width, r.height]; })")
        self.assertTrue(sizes)
        self.assertGreaterEqual(min(min(w, h) for w, h in sizes), 44, sizes)
        scroll = d.execute_script(
            "const s = document.querySelector('section.switcher .grid-scroll');"
            "return [s.scrollWidth, s.clientWidth, document.documentElement.scrollWidth,"
            " window.innerWidth]")
        self.assertGreater(scroll[0], scroll[1], "the grid does not scroll on a phone")
        self.assertLessEqual(scroll[2], scroll[3] + 1, "the page itself scrolls sideways")
        # A touch on a crosspoint takes it.
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        from selenium.webdriver.common.actions import interaction

        target = cell(d, 2, 3)
        d.execute_script("arguments[0].scrollIntoView({block: 'center', inline: 'center'})", target)
        rect = d.execute_script("const r = arguments[0].getBoundingClientRect();"
                                "return [r.left + r.width / 2, r.top + r.height / 2]", target)
        touch = ActionBuilder(d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        touch.pointer_action.move_to_location(int(rect[0]), int(rect[1])).pointer_down().pointer_up()
        mark = self.sim.mark()
        touch.perform()
        self.wait_routes(d, 2, 3)
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), ["3V2."])


class MultiviewerTest(Rig):
    # A second multiviewer where nothing answers.
    multiviewers = [{"name": "gallery", "ip": "127.0.0.2"}, {"name": "offline", "ip": "127.0.0.9"}]

    def section(self, d, name):
        return d.find_element("css selector", f'section.multiviewer[data-id="{name}"]')

    def test_a_typed_umd_text_reaches_the_unit_as_the_exact_frame(self):
        from selenium.webdriver.common.keys import Keys

        d = self.browser()
        open_page(d, self.gateway.url)
        self.assertTrue(wait_until(lambda: umd_field(d, 3).get_attribute("value") != "", 10))
        cases = [(3, "中文 Studio 1"), (16, "ABCDEFGHIJKLMN\U0001F600"), (1, "Écran ü")]
        for window, text in cases:
            with self.subTest(window=window):
                mark = self.sim.mark()
                field = umd_field(d, window)
                field.click()
                field.send_keys(Keys.CONTROL, "a")
                if all(ord(c) < 0x10000 for c in text):
                    field.send_keys(text)
                else:
                    # The driver types only the basic plane; the rest comes as an
                    # input method or a paste would put it.
                    d.execute_script("document.execCommand('insertText', false, arguments[0])",
                                     text)
                field.send_keys(Keys.ENTER)
                self.assertTrue(wait_until(lambda: self.sim.umd_frames(mark), 5), "no UMD frame")
                time.sleep(0.3)
                self.assertEqual(self.sim.umd_frames(mark), [ws.umd_frame_hex(window, text)])
                self.assertEqual(field.get_attribute("value"), text)

    def test_escape_cancels_and_bad_texts_are_refused_before_sending(self):
        from selenium.webdriver.common.keys import Keys

        d = self.browser()
        open_page(d, self.gateway.url)
        field = umd_field(d, 5)
        self.assertTrue(wait_until(lambda: field.get_attribute("value") != "", 10))
        shown = field.get_attribute("value")
        mark = self.sim.mark()
        field.click()
        field.send_keys(" EDITED")
        field.send_keys(Keys.ESCAPE)
        self.assertEqual(field.get_attribute("value"), shown)
        refused = [("A\u0007B", "control character U+0007"),
                   ("tab\there", "control character U+0009"),
                   ("C1 \u0085", "control character U+0085"),
                   ("ABCDEFGHIJKLMNOPQ", "17 UTF-16 code units"),
                   ("ABCDEFGHIJKLMNO\U0001F600", "17 UTF-16 code units")]
        for text, why in refused:
            with self.subTest(text=text):
                d.execute_script(
                    "const f = arguments[0]; f.focus(); f.value = arguments[1];"
                    "f.dispatchEvent(new Event('input'));", field, text)
                field.send_keys(Keys.ENTER)
                self.assertTrue(wait_until(lambda: why in messages(d), 3), messages(d))
                self.assertEqual(field.get_attribute("aria-invalid"), "true")
        field.send_keys(Keys.ESCAPE)
        # Whatever went out after `mark` would have been logged by the time the
        # unit's next read-back shows up.
        self.sim.settle()
        time.sleep(0.5)
        self.assertEqual(self.sim.umd_frames(mark), [])
        self.assertEqual(field.get_attribute("value"), shown)

    def test_the_windows_follow_the_layout_and_a_silent_unit_is_greyed(self):
        d = self.browser()
        open_page(d, self.gateway.url)

        def rects():
            return d.execute_script("""
                const s = document.querySelector('section.multiviewer[data-id="gallery"] .mv-screen');
                const b = s.getBoundingClientRect();
                // The canvas is the screen's inside, past its border.
                const o = {left: b.left + s.clientLeft, top: b.top + s.clientTop,
                           width: s.clientWidth, height: s.clientHeight};
                return [...s.querySelectorAll('.mv-window')].map(w => {
                  const r = w.getBoundingClientRect();
                  return [Number(w.dataset.window), Math.round(720 * (r.left - o.left) / o.width),
                          Math.round(480 * (r.top - o.top) / o.height),
                          Math.round(720 * r.width / o.width), Math.round(480 * r.height / o.height)];
                });""")

        quarter = [[n, 180 * ((n - 1) % 4), 120 * ((n - 1) // 4), 180, 120] for n in range(1, 17)]
        self.assertTrue(wait_until(lambda: rects() == quarter, 10), rects())
        run = ws.cli("mv", "layout", "6", "--ip", "127.0.0.2", "--device-port", str(self.sim.port),
                     "--local-port", "0")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        six = [[1, 0, 0, 480, 320], [2, 480, 0, 240, 160], [3, 480, 160, 240, 160],
               [4, 0, 320, 240, 160], [5, 240, 320, 240, 160], [6, 480, 320, 240, 160]]
        self.assertTrue(wait_until(lambda: rects() == six, 12), rects())
        offline = self.section(d, "offline")
        self.assertTrue(wait_until(lambda: "absent" in offline.get_attribute("class"), 15))
        self.assertIn("not answering", offline.text)
        self.assertNotIn("absent", self.section(d, "gallery").get_attribute("class"))
        self.assertNotIn("not answering", self.section(d, "gallery").text)


class LoginTest(Rig):
    password = "correct horse 7"

    @classmethod
    def prepare_web(cls):
        probe = ws.Gateway(0)
        digest = probe.hash_password(cls.password)
        if not digest:
            raise AssertionError("korvelin-gateway --hash-password gave nothing")
        return {"password_hash": digest}

    def test_a_bad_password_is_refused_and_the_right_one_opens_the_channel(self):
        d = self.browser()
        d.get(self.gateway.url)
        form = d.find_element("id", "login")
        self.assertTrue(wait_until(form.is_displayed, 10), "no login form")
        self.assertTrue(d.find_element("id", "clear-text-warning").is_displayed())
        self.assertIn("in clear", d.find_element("id", "clear-text-warning").text)
        field = d.find_element("id", "password")
        field.send_keys("wrong one")
        d.find_element("id", "login-button").click()
        error = d.find_element("id", "login-error")
        self.assertTrue(wait_until(lambda: error.text == "Wrong password.", 40), error.text)
        self.assertEqual(field.get_attribute("value"), "")
        self.assertIsNone(d.get_cookie("kv_session"))
        self.assertEqual(d.find_elements("css selector", "section.switcher"), [])
        # Right away even the right password waits out the wrong one's delay.
        field.send_keys(self.password)
        d.find_element("id", "login-button").click()
        self.assertTrue(wait_until(lambda: "Too many wrong passwords" in error.text, 10), error.text)
        self.assertEqual(field.get_attribute("value"), "")
        self.assertIsNone(d.get_cookie("kv_session"))
        self.assertTrue(self.gateway.log_has("wrong password from"), self.gateway.log())
        time.sleep(1.2)
        field.send_keys(self.password)
        d.find_element("id", "login-button").click()
        self.assertTrue(wait_until(lambda: connected(d), 20), error.text)
        self.assertFalse(form.is_displayed())
        self.assertEqual(field.get_attribute("value"), "")
        self.assertIsNotNone(d.get_cookie("kv_session"))
        # The page's own script never sees the session either.
        self.assertNotIn("kv_session", d.execute_script("return document.cookie"))
        mark = self.sim.mark()
        cell(d, 7, 2).click()
        self.wait_routes(d, 7, 2)
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), ["2V7."])
        # Logging out ends the session: a reload asks for the password again.
        d.find_element("id", "logout").click()
        self.assertTrue(wait_until(form.is_displayed, 5))
        d.refresh()
        self.assertTrue(wait_until(lambda: d.find_element("id", "login").is_displayed(), 10))

    def login_cookie(self):
        d = self.browser()
        d.get(self.gateway.url)
        field = d.find_element("id", "password")
        self.assertTrue(wait_until(field.is_displayed, 10))
        field.send_keys(self.password)
        d.find_element("id", "login-button").click()
        self.assertTrue(wait_until(lambda: connected(d), 40))
        return d.get_cookie("kv_session")["value"]

    def test_a_foreign_origin_no_session_and_malformed_messages_are_refused(self):
        cookie = self.login_cookie()
        port = self.gateway.web_port
        own = f"http://127.0.0.1:{port}"
        # (Origin, send the cookie, Host as the page would name it, status). The last is
        # a page of another name resolving to this host (DNS rebinding).
        cases = [(own, True, None, 101), ("http://evil.example", True, None, 403),
                 (f"http://127.0.0.1:{port + 1}", True, None, 403), (own, False, None, 403),
                 (f"http://evil.example:{port}", True, f"evil.example:{port}", 403)]
        for origin, with_cookie, host, status in cases:
            with self.subTest(origin=origin, cookie=with_cookie, host=host):
                c = ws.RawChannel(port, origin, cookie if with_cookie else None, host)
                self.assertEqual(c.status, status)
                c.close()
        c = ws.RawChannel(port, own, cookie)
        self.addCleanup(c.close)
        self.assertEqual(c.message(lambda m: m.get("type") == "hello")["type"], "hello")
        mark = self.sim.mark()
        for text in ["{not json", '{"request": 3}', "[1, 2]"]:
            with self.subTest(text=text):
                c.send(text)
                m = c.message(lambda m: m.get("type") in ("error", "result"))
                self.assertIsNotNone(m)
                self.assertTrue(m["type"] == "error" or m.get("ok") is False, m)
        bad = [{"type": "take", "switcher": SWITCHER, "routes": [{"output": 9, "input": 1}]},
               {"type": "take", "switcher": SWITCHER,
                "routes": [{"output": 2, "input": 1}, {"output": 2, "input": 3}]},
               {"type": "take", "switcher": "nowhere", "routes": [{"output": 1, "input": 1}]},
               {"type": "take", "switcher": SWITCHER, "routes": [{"output": "1", "input": 1}]},
               {"type": "umd_text", "multiviewer": "gallery", "window": 2, "text": "bell\u0007"},
               {"type": "umd_text", "multiviewer": "gallery", "window": 2, "text": "X" * 17},
               {"type": "launch", "switcher": SWITCHER}]
        for n, message in enumerate(bad, start=100):
            with self.subTest(message=message):
                c.send(json.dumps({**message, "request": n}))
                m = c.message(lambda m, n=n: m.get("type") == "result" and m.get("request") == n)
                self.assertIsNotNone(m)
                self.assertIs(m["ok"], False)
                self.assertTrue(m.get("error"))
        c.send(json.dumps({"type": "ping", "request": 200}))
        self.assertIs(c.message(lambda m: m.get("request") == 200)["ok"], True)
        # Over 16 KiB closes the channel as too big.
        c.send(json.dumps({"type": "umd_text", "request": 201, "multiviewer": "gallery",
                           "window": 1, "text": "X" * 17000}))
        self.assertEqual(c.message(lambda m: m.get("type") == "closed"),
                         {"type": "closed", "code": 1009})
        self.sim.settle()
        self.assertEqual(self.sim.routing_texts(mark), [])
        self.assertEqual(self.sim.umd_frames(mark), [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gateway", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--page-dir", required=True)
    args, rest = parser.parse_known_args()
    ws.Programs.gateway, ws.Programs.sim, ws.Programs.cli = args.gateway, args.sim, args.cli
    ws.Programs.page_dir = os.path.abspath(args.page_dir)
    missing = ws.browser_missing()
    if missing:
        print(f"SKIP: {missing}")
        return ws.SKIP
    refusal = ws.Gateway(ws.free_port(ws.socket.SOCK_DGRAM)).check()
    if refusal is not None:
        print(f"SKIP: the gateway takes no web panel configuration yet: {refusal}")
        return ws.SKIP
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
