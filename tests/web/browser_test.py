#!/usr/bin/env python3
"""The browser build in headless Chromium, against the native program.

Each scripted case plays one headless runner script twice: in the page (its options given in the
page's address) and in the native program. The page's final state must equal the native
final.json byte for byte, and a screenshot of the browser's canvas at 1x the native final.png
pixel for pixel. The other cases check the page's own side: options from the address refused as
on the command line, and a person's keys and mouse reaching the game.

  browser_test.py --site build/web --native build/test/vonde [--figures]

Chromium is driven through its DevTools protocol on a pipe; the page comes from a server of
our own on 127.0.0.1 that lives as long as this script. Everything is bounded in time.
"""
import argparse
import base64
import fcntl
import gzip
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
from serve_web import serve  # noqa: E402
from native import native_replay, native_run  # noqa: E402

SCRIPTS = os.path.join(HERE, '..', 'scripts')
PAGE_TIMEOUT_S = 90


# --- PNG files: just what the native runner and Chromium write (8 bits: RGB, RGBA or a palette)

def read_png(data):
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w, palette = 8, b'', 0, None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 3, 6) and interlace == 0, 'unexpected PNG form'
            bpp = {2: 3, 3: 1, 6: 4}[colour]
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if bpp == 1:
            assert palette is not None, 'a palette PNG without its palette'
            rgb = bytearray(b''.join(palette[3 * v:3 * v + 3] for v in line))
        else:
            rgb = bytearray(line)
        if bpp == 4:
            del rgb[3::4]  # the alpha of a screenshot: the canvas is opaque
        rows.append(bytes(rgb))
        prev = line
    return w, h, rows


def differing_pixels(a, b, besides=None):
    """None when the pictures are equal, apart from the box (x0, y0, x1, y1) when given."""
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb):
        return f'sizes differ: {wa}x{ha} and {wb}x{hb}'
    x0, y0, x1, y1 = besides or (0, 0, -1, -1)
    bad = [(x, y) for y in range(ha) if ra[y] != rb[y]
           for x in range(wa) if ra[y][3 * x:3 * x + 3] != rb[y][3 * x:3 * x + 3]
           and not (x0 <= x <= x1 and y0 <= y <= y1)]
    return f'{len(bad)} pixels differ, the first at {bad[0]}' if bad else None


# --- Chromium through the DevTools protocol on a pipe

class Browser:
    def __init__(self, chromium, profile):
        to_child, self._out = os.pipe()
        self._in, from_child = os.pipe()
        # The browser reads its commands on fd 3 and answers on fd 4.
        hi_in = fcntl.fcntl(to_child, fcntl.F_DUPFD, 100)
        hi_out = fcntl.fcntl(from_child, fcntl.F_DUPFD, 100)

        def place_pipes():
            os.dup2(hi_in, 3)
            os.dup2(hi_out, 4)

        self.proc = subprocess.Popen(
            [chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
             '--mute-audio', '--remote-debugging-pipe', f'--user-data-dir={profile}',
             '--force-color-profile=srgb', 'about:blank'],
            preexec_fn=place_pipes, pass_fds=(3, 4), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in (to_child, from_child, hi_in, hi_out):
            os.close(fd)
        self._buf = b''
        self._id = 0
        self.events = []

    def close(self):
        try:
            self.call('Browser.close', timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._in)
        os.close(self._out)

    def _message(self, deadline):
        while b'\0' not in self._buf:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._in], [], [], left)[0]:
                raise TimeoutError('the browser did not answer in time')
            chunk = os.read(self._in, 1 << 20)
            if not chunk:
                raise RuntimeError('the browser has gone')
            self._buf += chunk
        msg, self._buf = self._buf.split(b'\0', 1)
        return json.loads(msg)

    def call(self, method, params=None, session=None, timeout=30):
        self._id += 1
        msg = {'id': self._id, 'method': method, 'params': params or {}}
        if session:
            msg['sessionId'] = session
        os.write(self._out, json.dumps(msg).encode() + b'\0')
        deadline = time.monotonic() + timeout
        while True:
            m = self._message(deadline)
            if m.get('id') == self._id:
                if 'error' in m:
                    raise RuntimeError(f'{method}: {m["error"]}')
                return m.get('result', {})
            self.events.append(m)


class Tab:
    def __init__(self, browser, width=1100, height=760):
        self.b = browser
        self.target = browser.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.s = browser.call('Target.attachToTarget',
                              {'targetId': self.target, 'flatten': True})['sessionId']
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        self.call('Page.enable')

    def call(self, method, params=None, timeout=30):
        return self.b.call(method, params, self.s, timeout)

    def js(self, expression):
        r = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True})
        if 'exceptionDetails' in r:
            raise RuntimeError(f'{expression}: {r["exceptionDetails"]}')
        return r['result'].get('value')

    def open(self, url, script=None):
        if script is not None:
            self.call('Page.addScriptToEvaluateOnNewDocument',
                      {'source': f'window.vondeScript = {json.dumps(script)};'})
        self.call('Page.navigate', {'url': url})

    def wait_for(self, expression, timeout=PAGE_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            v = self.js(expression)
            if v:
                return v
            time.sleep(0.05)
        raise TimeoutError(f'the page never had {expression}')

    def ended(self):
        state = self.wait_for("document.body && ['ended', 'failed'].includes("
                              "document.body.dataset.state) && document.body.dataset.state")
        return state, self.js('document.body.dataset.status'), self.js(
            "document.getElementById('console').textContent")

    def canvas_shot(self):
        r = self.js("JSON.stringify(document.getElementById('screen').getBoundingClientRect())")
        r = json.loads(r)
        shot = self.call('Page.captureScreenshot', {
            'format': 'png',
            'clip': {'x': r['x'], 'y': r['y'], 'width': r['width'], 'height': r['height'],
                     'scale': 1}})
        return read_png(base64.b64decode(shot['data']))

    def close(self):
        self.b.call('Target.closeTarget', {'targetId': self.target})

    def drop_on_page(self, url, name, text):
        """Opens the page and drops a file of `text` on it, as a person drags one there; the
        page starts afresh with it."""
        self.open(url)
        self.wait_for("document.body && document.body.dataset.state === 'running'")
        self.js(f"""(() => {{
          const dt = new DataTransfer();
          dt.items.add(new File([{json.dumps(text)}], {json.dumps(name)}, {{type: 'text/plain'}}));
          document.dispatchEvent(new DragEvent('drop', {{dataTransfer: dt, bubbles: true}}));
          return true;
        }})()""")
        time.sleep(0.5)  # the reload

    def key(self, key, code, text=None):
        vk = {'Enter': 13, ' ': 32}.get(key, ord(key.upper()) if len(key) == 1 else 0)
        for kind in ('keyDown', 'keyUp'):
            p = {'type': kind, 'key': key, 'code': code, 'windowsVirtualKeyCode': vk}
            if kind == 'keyDown' and text:
                p['text'] = text
            self.call('Input.dispatchKeyEvent', p)

    def mouse(self, kind, x, y, button='none'):
        self.call('Input.dispatchMouseEvent',
                  {'type': kind, 'x': x, 'y': y, 'button': button, 'clickCount': 1})


# --- the cases

def native_scripted(native, data, script_text, args, out):
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, 'script.txt')
    with open(path, 'w') as f:
        f.write(script_text)
    status, dump, _ = native_run(native, data, ['--script', path, *args], out)
    return status, dump, native_shot(out)


def native_shot(out):
    with open(os.path.join(out, 'final.png'), 'rb') as f:
        return read_png(f.read())


def script(name):
    with open(os.path.join(SCRIPTS, name)) as f:
        return f.read()


# (name, script, the page's address options, the same as command-line options, the end)
SCRIPTED = [
    # The set-up screen as it first stands, with the title's two keys before it.
    ('setup screen', 'key x\nkey x\nwait 500\n', 'seed=21', ['--seed', '21'], 3),
    # A board of three players at 20 x 20 as the first turn waits for its first key.
    ('board', 'wait 1000\n', 'quick=1&players=3&board=20&seed=12',
     ['--quick', '--players', '3', '--board', '20', '--seed', '12'], 3),
    # From the title through the set-up screen into play, and out by Q.
    ('title to farewell', 'key x\nkey x\nclick 55 420\nwait 300\nkey 6\nkey Q\nkey x\n',
     'seed=4294967295', ['--seed', '4294967295'], 0),
    # Spells, walking, flying, a fight from the air and a shot, with equal books.
    ('walk, fly, fight and shoot', script('play_moves.txt'), 'quick=1&seed=7&board=15&equal=1',
     ['--quick', '--seed', '7', '--board', '15', '--equal'], 3),
    # A duel to its end: the victory, the charts and the last screen.
    ('a duel to its end', script('game_victory.txt'), 'quick=1&players=2&board=10&seed=3',
     ['--quick', '--players', '2', '--board', '10', '--seed', '3'], 0),
]

# Options in the address that must be refused with the command line's words.
REFUSED = [
    ('seed=4294967296', '--seed needs a whole number 0..4294967295'),
    ('seed=-1', "bad seed: '-1'"),
    ('quick=1&players=5', '--players needs 2, 3 or 4'),
    ('quick=1&board=9', '--board needs N or WxH'),
    ('quick=yes', 'quick must be 0 or 1'),
    ('names=--headless', "bad name: '--headless'"),
    ('seed=1&seed=2', 'seed is given twice'),
    ('out=/tmp', 'unknown option: out'),
    # Joining online: nothing of the address can become another option.
    ('join=127.0.0.1:1&name=--headless', "bad name: '--headless'"),
    ('join=--headless', "bad join: '--headless'"),
    ('join=127.0.0.1:1&code=ABC', "bad code: 'ABC'"),
    ('code=ABCDEF', 'code needs join or server'),
    ('server=http://127.0.0.1:1/&code=ABCDEF', "bad server: 'http://127.0.0.1:1/'"),
    ('join=127.0.0.1:1&hand-over=random', "bad hand-over: 'random'"),
    ('hand-over=adept', 'hand-over needs join'),
    # The colour wish, checked by the game as --colour is.
    ('join=127.0.0.1:1&colour=31', "--colour needs a colour 32..125 (the set-up screen's columns), not '31'"),
    ('join=127.0.0.1:1&colour=-40', "bad colour: '-40'"),
    ('colour=40', '--colour goes with --host or --join'),
]


def check_scripted(browser, base, native, data, tmp, failures):
    for name, text, query, args, status in SCRIPTED:
        tab = Tab(browser)  # a fresh one: the script given to a page stays with its tab
        out = os.path.join(tmp, name.replace(' ', '_').replace(',', ''))
        n_status, n_dump, n_shot = native_scripted(native, data, text, args, out)
        tab.open(f'{base}?{query}&scale=1', text)
        state, w_status, said = tab.ended()
        problems = []
        if n_status != status:
            problems.append(f'the native run ended with {n_status}, not {status}')
        if state != 'ended' or w_status != str(n_status):
            problems.append(f'the page ended {state} with status {w_status}, the native run '
                            f'with {n_status}: {said.strip()}')
        w_dump = tab.js("document.getElementById('dump').textContent").encode()
        if w_dump != n_dump:
            with open(out + '/browser.json', 'wb') as f:
                f.write(w_dump)
            problems.append(f'the final states differ (see {out}/final.json, browser.json)')
        diff = differing_pixels(tab.canvas_shot(), n_shot)
        if diff:
            problems.append('the screens differ: ' + diff)
        tab.close()
        print(f"{'FAIL' if problems else 'ok  '} scripted: {name}", *problems, sep='\n     ')
        failures += [f'{name}: {p}' for p in problems]


def check_refused(tab, base, failures):
    for query, words in REFUSED:
        tab.open(f'{base}?{query}')
        state, status, said = tab.ended()
        ok = state == 'ended' and status == '2' and words in said
        print(f"{'ok  ' if ok else 'FAIL'} refused: ?{query}")
        if not ok:
            failures.append(f'?{query}: ended {state} status {status}, said {said.strip()!r}')
    tab.close()


def check_dropped(browser, base, native, data, tmp, failures):
    """A script dropped on the page plays as the one given to it does."""
    name, text, query, args, _ = SCRIPTED[1]
    _, n_dump, _ = native_scripted(native, data, text, args, os.path.join(tmp, 'dropped'))
    tab = Tab(browser)
    tab.drop_on_page(f'{base}?{query}', 'script.txt', text)
    state, status, said = tab.ended()
    w_dump = tab.js("document.getElementById('dump').textContent").encode()
    ok = state == 'ended' and status == '3' and w_dump == n_dump
    print(f"{'ok  ' if ok else 'FAIL'} a dropped script: {name}")
    if not ok:
        failures.append(f'dropped script: ended {state} status {status}, said {said.strip()!r}, '
                        f'dump {"equal" if w_dump == n_dump else "differs"}')
    tab.close()


SAVE = '/home/web_user/.local/share/vonde/save.rec'


def given_replay(native, data, mode, rec_text, out):
    """The native headless program given a recording's text (see native_replay)."""
    os.makedirs(out, exist_ok=True)
    rec = os.path.join(out, 'given.rec')
    with open(rec, 'w') as f:
        f.write(rec_text)
    status, dump, said = native_replay(native, data, rec, out, mode)
    return status, dump, native_shot(out), said


def page_state(tab):
    return tab.js('Module.UTF8ToString(Module._vonde_state_json())').encode()


def check_saves(browser, base, native, data, tmp, failures):
    """The browser keeps the save and the recordings: a game begun in one tab is resumed from the
    title of another, played to its end and downloaded; the download replays natively to the
    page's final state, and dropped on a page it plays there to the same end."""
    problems = []

    def note(ok, what):
        if not ok:
            problems.append(what)
        return ok

    def keys(tab, *ks):
        for k in ks:
            tab.key(*k)
            time.sleep(0.4)
    space, x = (' ', 'Space', ' '), ('x', 'KeyX', 'x')

    # A quick game: the first wizard passes, the two pauses go by, the second player's turn
    # begins and is saved.
    tab = Tab(browser)
    tab.open(f'{base}?quick=1&seed=5&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    keys(tab, space, x, x)
    saved = tab.wait_for(f"""(() => {{ try {{
        const t = Module.FS.readFile('{SAVE}', {{encoding: 'utf8'}});
        return / turn 2\\n/.test(t) && vondeStore.last === filesNow() && t;
      }} catch (e) {{ return false; }} }})()""", timeout=30)
    tab.close()

    # Another tab: the save is there, and R on the title resumes it where the native program does.
    tab = Tab(browser)
    tab.open(f'{base}?seed=9&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    kept = tab.js(f"Module.FS.readFile('{SAVE}', {{encoding: 'utf8'}})")
    note(kept == saved, 'the save did not outlive its tab')
    n_status, n_dump, n_shot, said = given_replay(native, data, 'resume', saved,
                                                   os.path.join(tmp, 'resumed'))
    note(n_status == 3, f'the native resume ended with {n_status}: {said.strip()}')
    keys(tab, x, ('r', 'KeyR', 'r'))
    deadline = time.monotonic() + 30
    while page_state(tab) != n_dump and time.monotonic() < deadline:
        time.sleep(0.1)
    if note(page_state(tab) == n_dump, "the resumed game is not where the native resume is"):
        time.sleep(0.3)  # the next frame shows it all
        # The game goes on in real time: only the wizard's square, its blinking frame and the
        # pulsing orbs beside it may have moved on since.
        diff = differing_pixels(tab.canvas_shot(), n_shot, besides=(190, 215, 290, 290))
        note(not diff, f'the resumed screen differs: {diff}')

    # Played to its end (Q), the game's recording downloads; the native program replays it to
    # the page's end.
    keys(tab, ('Q', 'KeyQ', 'Q'), x)
    state, status, said = tab.ended()
    note(state == 'ended' and status == '0', f'the resumed game ended {state} {status}: {said}')
    end_dump = page_state(tab)
    downloads = os.path.join(tmp, 'downloads')
    os.makedirs(downloads, exist_ok=True)
    browser.call('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    tab.call('Runtime.evaluate', {'expression': "document.getElementById('download').click()",
                                  'userGesture': True})
    deadline, got = time.monotonic() + 20, []
    while not got and time.monotonic() < deadline:
        got = [f for f in os.listdir(downloads) if f.endswith('.rec')]
        time.sleep(0.1)
    tab.close()
    if note(got, 'no recording was downloaded'):
        with open(os.path.join(downloads, got[0])) as f:
            rec = f.read()
        r_status, r_dump, r_shot, said = given_replay(native, data, 'replay', rec,
                                                       os.path.join(tmp, 'replayed'))
        note(r_status == 0 and r_dump == end_dump,
             f'the download replays natively with {r_status} to '
             f'{"the same" if r_dump == end_dump else "another"} state: {said.strip()}')

        # Dropped on a page, it is watched to the same end.
        tab = Tab(browser)
        tab.drop_on_page(f'{base}?scale=1', 'game.rec', rec)
        state, status, said = tab.ended()
        note(state == 'ended' and status == '0' and page_state(tab) == r_dump,
             f'the dropped recording ended {state} {status} in '
             f'{"the same" if page_state(tab) == r_dump else "another"} state: {said.strip()}')
        diff = differing_pixels(tab.canvas_shot(), r_shot)
        note(not diff, f'the watched end differs from the native one: {diff}')
        tab.close()
    print(f"{'FAIL' if problems else 'ok  '} saves, a resumed game, its recording downloaded "
          "and watched", *problems, sep='\n     ')
    failures += [f'saves: {p}' for p in problems]


def check_cadence(tab, base, failures):
    """Waiting for a key, the page takes one idle step a frame (60 a second) where the screen
    moves, as the window does: not more when the browser wakes it early, and not many fewer.
    Where nothing has moved for a while ("Prepare yourself", a game's help page) it rests, and the
    mouse or a key wakes it at once."""
    tab.open(f'{base}?seed=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')

    def rate(seconds):
        s0, t0 = tab.js('[Module._vonde_idle_steps(), performance.now()]')
        time.sleep(seconds)
        s1, t1 = tab.js('[Module._vonde_idle_steps(), performance.now()]')
        return (s1 - s0) / (t1 - t0) * 1000
    time.sleep(2.5)  # the glow has risen: the screen stays as it is
    still = rate(2)
    # Each move over the canvas, made in the page a second after the last, timed to the next step.
    tab.js("""(async () => {
      const c = document.getElementById('screen'), r = c.getBoundingClientRect(), took = [];
      for (let i = 0; i < 5; ++i) {
        await new Promise(w => setTimeout(w, 1000));
        const s = Module._vonde_idle_steps(), t = performance.now();
        c.dispatchEvent(new MouseEvent('mousemove',
                                       {clientX: r.x + 100 + 20 * i, clientY: r.y + 100, bubbles: true}));
        while (Module._vonde_idle_steps() === s) await new Promise(w => setTimeout(w, 1));
        took.push(performance.now() - t);
      }
      window.vondeWakes = took.sort((a, b) => a - b);
    })(), true""")
    wakes = tab.wait_for('window.vondeWakes', timeout=20)
    tab.key('x', 'KeyX', 'x')
    time.sleep(1)
    moving = rate(3)
    # In a game the computer's source stands in front of the person's and hands it on.
    tab.open(f'{base}?seed=1&quick=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    time.sleep(1)
    tab.key('?', 'Slash', '?')
    time.sleep(2.5)
    help_page = rate(2)
    problems = []
    if not 40 <= moving <= 61.5:
        problems.append(f'{moving:.1f} idle steps a second at the title, not 60')
    if still > 10:
        problems.append(f'{still:.1f} idle steps a second at "Prepare yourself", which is still')
    if help_page > 10:
        problems.append(f'{help_page:.1f} idle steps a second at the help page of a game, which is still')
    if wakes[2] > 100:
        problems.append(f'a move of the mouse took {wakes[2]:.0f} ms to reach a still screen')
    print(f"{'FAIL' if problems else 'ok  '} idle steps a second: {moving:.1f} at the title, "
          f"{still:.1f} where the screen is still ({help_page:.1f} at a game's help page), woken by the mouse within "
          f"{wakes[0]:.0f} to {wakes[-1]:.0f} ms", *problems, sep='\n     ')
    failures += [f'cadence: {p}' for p in problems]
    tab.close()


CONF = '/home/web_user/.config/vonde/vonde.conf'


def check_settings(browser, base, native, failures):
    """The settings file the set-up screen writes is kept like the saves: a name typed in one tab
    is in the next tab's file. Skipped while the game has no settings file (its --help says)."""
    usage = subprocess.run([native, '--help'], capture_output=True, text=True, timeout=30).stdout
    if '--settings' not in usage:
        print('skip settings kept: the game has no settings file yet')
        return
    tab = Tab(browser)
    tab.open(f'{base}?seed=3&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    r = json.loads(tab.js("JSON.stringify(document.getElementById('screen').getBoundingClientRect())"))

    def click(x, y):
        tab.mouse('mouseMoved', r['x'] + x, r['y'] + y)
        time.sleep(0.3)
        tab.mouse('mousePressed', r['x'] + x, r['y'] + y, 'left')
        tab.mouse('mouseReleased', r['x'] + x, r['y'] + y, 'left')
        time.sleep(0.5)
    for _ in range(2):
        time.sleep(0.6)
        tab.key('x', 'KeyX', 'x')
    time.sleep(1)
    click(42, 55)  # the first name
    for ch in 'Abcdefgh':
        tab.key(ch, 'Key' + ch.upper(), ch)
        time.sleep(0.15)
    time.sleep(0.5)
    click(55, 420)  # RANDOM PLAY: the set-up screen is left, its settings written
    kept = f"""(() => {{ try {{ const t = Module.FS.readFile('{CONF}', {{encoding: 'utf8'}});
        return vondeStore.last === filesNow() && t; }} catch (e) {{ return false; }} }})()"""
    try:
        conf = tab.wait_for(kept, timeout=20)
    except TimeoutError:
        conf = None
    tab.close()
    problems = []
    if not conf or '= Abcdefgh' not in conf:
        problems.append(f'the settings file does not hold the name typed: {conf!r}')
    tab = Tab(browser)
    tab.open(f'{base}?seed=3&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    if tab.js(f"(() => {{ try {{ return Module.FS.readFile('{CONF}', {{encoding: 'utf8'}}); }}"
              " catch (e) { return null; } })()") != conf:
        problems.append('the settings file did not outlive its tab')
    tab.close()
    print(f"{'FAIL' if problems else 'ok  '} settings kept", *problems, sep='\n     ')
    failures += [f'settings: {p}' for p in problems]


def check_person(tab, base, failures):
    """A person at the page: keys and the mouse reach the game through the web back end, on the
    real clock (so each step waits until the screen shows it, within a bound)."""
    tab.open(f'{base}?seed=5&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    problems = []
    r = json.loads(tab.js("JSON.stringify(document.getElementById('screen')"
                          ".getBoundingClientRect())"))

    def until(test, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shot = tab.canvas_shot()
            if test(shot):
                return shot
            time.sleep(0.1)
        problems.append(what)
        return shot

    # Rows lo..hi between x 150 and 450: where the pointer goes, clear of the Sound and Nosound
    # choices, whose marks sit in the same rows.
    def rows_differ(a, b, lo, hi):
        return any(a[2][y][3 * 150:3 * 450] != b[2][y][3 * 150:3 * 450] for y in range(lo, hi))

    def changed(before):
        return lambda shot: differing_pixels(before, shot) is not None

    time.sleep(0.5)
    # Two keys: past "Prepare yourself..." and past the title, onto the set-up screen.
    first = tab.canvas_shot()
    tab.key('x', 'KeyX', 'x')
    title = until(changed(first), 'the first key did not lead on to the title')
    time.sleep(0.5)
    tab.key('x', 'KeyX', 'x')
    setup = until(changed(title), 'the second key did not lead on to the set-up screen')
    # Under load the first shot that changed may hold the set-up screen half drawn: it is taken
    # once the rows the pointer goes over stay as they are.
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        time.sleep(0.3)
        again = tab.canvas_shot()
        if not rows_differ(again, setup, 180, 330):
            break
        setup = again
    # The game's own pointer follows the mouse: it is drawn where the mouse is, and goes from
    # where it was.
    tab.mouse('mouseMoved', r['x'] + 300, r['y'] + 200)
    here = until(lambda shot: rows_differ(shot, setup, 195, 215), 'no pointer at the mouse')
    tab.mouse('mouseMoved', r['x'] + 300, r['y'] + 300)
    until(lambda shot: rows_differ(shot, here, 295, 315) and not rows_differ(shot, setup, 195, 215),
          'the pointer did not follow the mouse')
    # A click on RANDOM PLAY starts the game: the board replaces the set-up screen.
    tab.mouse('mouseMoved', r['x'] + 55, r['y'] + 420)
    time.sleep(0.2)
    tab.mouse('mousePressed', r['x'] + 55, r['y'] + 420, 'left')
    tab.mouse('mouseReleased', r['x'] + 55, r['y'] + 420, 'left')
    # The board replaces nearly the whole screen; a pointer or a star changes a few pixels.
    until(lambda shot: sum(shot[2][y] != setup[2][y] for y in range(480)) > 400 and
          sum(a != b for y in range(0, 480, 8) for a, b in zip(shot[2][y], setup[2][y])) > 60000,
          'the click did not start the game')
    # F11 asks for full screen from within the key's own handler.
    tab.key('F11', 'F11')
    deadline = time.monotonic() + 5
    while not tab.js('!!document.fullscreenElement') and time.monotonic() < deadline:
        time.sleep(0.1)
    if not tab.js('!!document.fullscreenElement'):
        problems.append('F11 did not bring full screen')
    if tab.js('document.body.dataset.state') != 'running':
        problems.append('the game did not go on running')
    print(f"{'FAIL' if problems else 'ok  '} a person's keys and mouse", *problems, sep='\n     ')
    failures += [f'person: {p}' for p in problems]


def check_pointer(tab, base, failures):
    """The game's pointer is on the screen pixel under the mouse whenever the mouse is not
    captured: held at a bound while the mouse goes on past it, and back under the mouse at once
    when it returns, with no drift. The pointer's places come from the page's save."""
    tab.open(f'{base}?quick=1&seed=5&scale=1')
    tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
    problems = []
    r = json.loads(tab.js("JSON.stringify(document.getElementById('screen')"
                          ".getBoundingClientRect())"))
    # On the board, then over the panel (past the board's bound), then on the board again.
    path = [(300, 200), (600, 200), (300, 250), (120, 330)]
    time.sleep(0.5)
    for x, y in path:
        tab.mouse('mouseMoved', r['x'] + x, r['y'] + y)
        time.sleep(0.4)
    for k in ((' ', 'Space', ' '), ('x', 'KeyX', 'x'), ('x', 'KeyX', 'x')):
        tab.key(*k)
        time.sleep(0.4)
    saved = tab.wait_for(f"""(() => {{ try {{
        const t = Module.FS.readFile('{SAVE}', {{encoding: 'utf8'}});
        return / turn 2\\n/.test(t) && t;
      }} catch (e) {{ return false; }} }})()""", timeout=30)
    moves = [tuple(float(v) for v in m)
             for m in re.findall(r'^\d+ move (\S+) (\S+)$', saved or '', re.M)]
    if len(moves) != len(path):
        problems.append(f'{len(path)} moves made, {len(moves)} saved: {moves}')
    else:
        if not moves[1][0] < 600:
            problems.append(f'over the panel the pointer is at {moves[1]}, not held at the board')
        for (x, y), got in zip(path[2:], moves[2:]):
            if got != (x, y):
                problems.append(f'the mouse at {x},{y} put the pointer at {got}')
    tab.close()
    print(f"{'FAIL' if problems else 'ok  '} the pointer under the mouse", *problems,
          sep='\n     ')
    failures += [f'pointer: {p}' for p in problems]


def figures(browser, tab_factory, base, site):
    """The README's figures: transfer size, time to the first frame, CPU while waiting."""
    size = 0
    for f in ('vonde.js', 'vonde.wasm', 'vonde.data', 'index.html'):
        with open(os.path.join(site, f), 'rb') as fh:
            size += len(gzip.compress(fh.read(), 9))
    print(f'figure: index.html + vonde.js + vonde.wasm + vonde.data gzipped: {size / 1024:.0f} KiB')
    firsts = []
    for _ in range(5):
        tab = tab_factory()
        tab.open(f'{base}?seed=1')
        firsts.append(tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs'))
        tab.close()
    print('figure: page load to first frame: ' + ', '.join(f'{t:.0f}' for t in firsts) +
          f' ms (median {sorted(firsts)[2]:.0f})')
    idle_cpu(browser, tab_factory, base)


def process_ticks(root_pid):
    """CPU clock ticks (user + system) of a process and all its descendants, from /proc, and of
    those among them that are renderers (the tab's, and any spare one the browser keeps)."""
    children, ticks, renderers = {}, {}, set()
    for d in os.listdir('/proc'):
        if not d.isdigit():
            continue
        try:
            with open(f'/proc/{d}/stat') as f:
                rest = f.read().rsplit(')', 1)[1].split()
            with open(f'/proc/{d}/cmdline', 'rb') as f:
                if b'--type=renderer' in f.read():
                    renderers.add(int(d))
        except OSError:
            continue
        children.setdefault(int(rest[1]), []).append(int(d))
        ticks[int(d)] = int(rest[11]) + int(rest[12])
    total, renderer, todo = 0, 0, [root_pid]
    while todo:
        pid = todo.pop()
        total += ticks.get(pid, 0)
        renderer += ticks.get(pid, 0) if pid in renderers else 0
        todo += children.get(pid, [])
    return total, renderer


def idle_cpu(browser, tab_factory, base, seconds=10):
    """CPU while the game waits for a key: the tab's main thread (DevTools TaskDuration, and its
    ScriptDuration), the renderer processes and the whole browser (from /proc), beside three
    peers measured the same way in the same run: an empty tab, a page that only wakes 60 times a
    second (the least a game waiting in idle steps a frame can cost), and one that also changes a
    block of its canvas each time (the least a screen that moves every frame can cost)."""
    hz = os.sysconf('SC_CLK_TCK')
    timer = 'data:text/html,<script>(function t() { setTimeout(t, 16); })()</script>'
    canvas = ('data:text/html,<canvas id=c width=640 height=480></canvas><script>'
              "const c = document.getElementById('c').getContext('2d', {alpha: false, "
              'desynchronized: true}), d = new ImageData(32, 32); let n = 0;'
              '(function t() { d.data.fill(n++ & 255); c.putImageData(d, 0, 0); setTimeout(t, 16); })()'
              '</script>')
    for where, url, keys in (('an empty tab', 'about:blank', 0), ('a bare 60 Hz timer', timer, 0),
                             ('a 32 x 32 block of a canvas put at 60 Hz', canvas, 0),
                             ('"Prepare yourself"', f'{base}?seed=1', 0),
                             ('the title, its border running', f'{base}?seed=1', 1),
                             ('the board', f'{base}?quick=1&seed=1', 0)):
        tab = tab_factory()
        tab.open(url)
        if url.startswith(base):
            tab.wait_for('window.vondeFigures && window.vondeFigures.firstFrameMs')
        for _ in range(keys):
            time.sleep(0.5)
            tab.key('x', 'KeyX', 'x')
        time.sleep(3)
        tab.call('Performance.enable')

        def busy():
            m = {x['name']: x['value'] for x in tab.call('Performance.getMetrics')['metrics']}
            return (m['TaskDuration'], m['ScriptDuration'], *process_ticks(browser.proc.pid),
                    m['Timestamp'])
        b0 = busy()
        time.sleep(seconds)
        b1 = busy()
        main, script, procs, renderers = (100 * (y - x) / (b1[-1] - b0[-1]) for x, y in zip(b0[:-1], b1[:-1]))
        procs, renderers = procs / hz, renderers / hz
        print(f'figure: waiting on {where}: main thread {main:.2f}% of a core (scripts '
              f'{script:.2f}%), the renderer processes {renderers:.1f}%, all the browser\'s '
              f'processes {procs:.1f}%')
        tab.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--site', required=True)
    ap.add_argument('--native', required=True)
    ap.add_argument('--data', help='the native data folder (default: beside --native)')
    ap.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    ap.add_argument('--figures', action='store_true', help='measure the README figures instead')
    ap.add_argument('--idle-cpu', action='store_true', help='measure only the CPU while waiting')
    ap.add_argument('--keep', help='keep the runs in this folder')
    ap.add_argument('--only', help='run only the cases whose function name holds this')
    a = ap.parse_args()
    data = a.data or os.path.join(os.path.dirname(os.path.abspath(a.native)), 'data')
    tmp = a.keep or tempfile.mkdtemp(prefix='vonde_browser_')
    os.makedirs(tmp, exist_ok=True)
    server = serve(os.path.abspath(a.site))
    base = f'http://127.0.0.1:{server.server_address[1]}/'
    browser = Browser(a.chromium, os.path.join(tmp, 'profile'))
    failures = []
    try:
        if a.figures:
            figures(browser, lambda: Tab(browser), base, a.site)
            return 0
        if a.idle_cpu:
            idle_cpu(browser, lambda: Tab(browser), base)
            return 0
        cases = [
            ('scripted', lambda: check_scripted(browser, base, a.native, data, tmp, failures)),
            ('refused', lambda: check_refused(Tab(browser), base, failures)),
            ('dropped', lambda: check_dropped(browser, base, a.native, data, tmp, failures)),
            ('person', lambda: check_person(Tab(browser), base, failures)),
            ('pointer', lambda: check_pointer(Tab(browser), base, failures)),
            ('cadence', lambda: check_cadence(Tab(browser), base, failures)),
            ('settings', lambda: check_settings(browser, base, a.native, failures)),
            ('saves', lambda: check_saves(browser, base, a.native, data, tmp, failures)),
        ]
        for name, case in cases:
            if not a.only or a.only in name:
                case()
    finally:
        browser.close()
        server.shutdown()
        if not a.keep:
            shutil.rmtree(tmp, ignore_errors=True)
    for f in failures:
        print('FAIL ' + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
