#!/usr/bin/env python3
"""The browser joins a native host's online game, in headless Chromium.

A native headless host fed by a script and the page as the guest, fed by a script of its own, play
a duel to its end: once through a vonde-server on 127.0.0.1 (the page's address names it with
`server`), once on the host's own server (`vonde --host`, the address has `join` and no code).
The page's final state must equal the native host's and the one of the room file replayed natively (its end
line, the referee's hash, checked by the replay), byte for byte. In the second game the page's
connection drops in the middle, and later the page is reloaded while it waits for the host: it
comes back to its seat with the secret its tab kept (a newcomer would be refused, the room being
full) and the game ends as the first one did. In a third game the host goes in its turn and the
page (`hand-over` in its address) gives its seat to the computer, which plays it on. And a page
whose address names nobody ends with the link's reason.

  online_test.py --site build/web --native build/test/vonde --server build/test/vonde-server

Everything is bounded in time; every process started here is stopped here.
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # the source tree stays as it is
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
from browser_test import Browser, Tab  # noqa: E402
from native import native_replay, read  # noqa: E402
from serve_web import serve  # noqa: E402

GAME_TIMEOUT_S = 120
# Two wizards next to each other (seed 3): each turn the host's strikes down and right, the
# guest's up and left; a blow ends the wizard's turn and "n" goes on. The guest wins in round 24.
# Each script holds its own seat's keys; the endings' screens ("n" each) are left by whichever
# seat the game listens to there, so both scripts end with enough of them.
GAME = ['--quick', '--players', '2', '--board', '10', '--seed', '3']
ROUNDS = 24
ENDING = 'key n\n' * 7


def script(turn, rounds=ROUNDS):
    return f'type {turn}\n' * rounds + ENDING


class Process:
    """A program started here, its output read line by line on threads of its own."""

    def __init__(self, args, env=None):
        self.lines = []
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        for stream in (self.proc.stdout, self.proc.stderr):
            threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line.rstrip('\n'))

    def wait_for_line(self, pattern, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in list(self.lines):
                m = re.search(pattern, line)
                if m:
                    return m
            if self.proc.poll() is not None and not any(re.search(pattern, l) for l in self.lines):
                break
            time.sleep(0.05)
        raise TimeoutError(f'no line like {pattern!r}: ' + ' | '.join(self.lines[-5:]))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)

    def said(self):
        return ' | '.join(self.lines[-5:])


def count(rec, line_end):
    """How many lines of the room file end so ("key 7": the guest's blows)."""
    text = read(rec) or b''
    return sum(l.endswith(line_end.encode()) for l in text.splitlines())


def until(test, what, timeout=GAME_TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise TimeoutError(what)


def give_script(tab, text, before=None):
    """The runner's script the page finds when it next loads (in place of `before`'s)."""
    if before:
        tab.call('Page.removeScriptToEvaluateOnNewDocument', {'identifier': before})
    return tab.call('Page.addScriptToEvaluateOnNewDocument',
                    {'source': f'window.vondeScript = {json.dumps(text)};'})['identifier']


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def relay_server(a, rooms):
    """vonde-server on a free port of 127.0.0.1, its rooms in `rooms`: the process and its URL."""
    server = Process([a.server, '--dir', rooms, '--port', '0', '--game', a.native])
    try:
        port = server.wait_for_line(r'listening on 127\.0\.0\.1:(\d+)').group(1)
    except TimeoutError:
        server.stop()
        raise
    return server, f'ws://127.0.0.1:{port}/'


def keep_page_state(work, dump):
    with open(os.path.join(work, 'browser.json'), 'wb') as f:
        f.write(dump)


def stop(work, tab, host, server):
    """The tab closed, the host and the server stopped, their logs kept in `work`."""
    if tab:
        tab.close()
    for p, log in ((host, 'host.log'), (server, 'server.log')):
        if p:
            p.stop()
            with open(os.path.join(work, log), 'w') as f:
                f.write('\n'.join(p.lines) + '\n')


def room_replayed(a, rec, work, problems):
    """The final state of the room file replayed natively (a status but 0 is a problem)."""
    r_status, r_dump, _ = native_replay(a.native, a.data, rec, os.path.join(work, 'replayed'),
                                        timeout=GAME_TIMEOUT_S)
    if r_status != 0:
        problems.append(f'the room file replays with status {r_status}')
    return r_dump


def what_went_wrong(e, host, server):
    heard = [f'{who}: {p.said()}' for who, p in (('host', host), ('server', server)) if p]
    return f'{e} ({"; ".join(heard)})'


class Started:
    """What a game has started, for its end to stop whatever happened."""
    server = host = tab = None


def run_game(name, work, body):
    """Plays `body(started, problems)` and ends it whatever happened: what went wrong told with
    the host's and the server's last words, the tab closed, the processes stopped with their
    logs kept in `work`. Prints the outcome and returns the problems seen."""
    problems, started = [], Started()
    try:
        body(started, problems)
    except (TimeoutError, RuntimeError, OSError, subprocess.SubprocessError) as e:
        problems.append(what_went_wrong(e, started.host, started.server))
    finally:
        stop(work, started.tab, started.host, started.server)
    print(f"{'FAIL' if problems else 'ok  '} {name}", *problems, sep='\n     ')
    return problems


def play(browser, base, a, tmp, name, embedded=False):
    """One game: the host and the page, through vonde-server (the page's address has `server`)
    or the host's own server (`vonde --host`, the address has `join`). With the host's own,
    the game is interrupted: the page's connection drops in the middle of the game, and later
    the page is reloaded while it waits for the host (held by SIGSTOP meanwhile). Returns the
    problems seen."""
    work = os.path.join(tmp, re.sub(r'[^a-z-]+', '_', name))
    # The host's own server keeps its rooms in the save folder, under the data home.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, 'home'))
    rooms = os.path.join(work, 'home', 'vonde', 'rooms') if embedded else os.path.join(work, 'rooms')
    os.makedirs(rooms)
    def body(started, problems):
        if embedded:
            port = free_port()
            serving = ['--host', f'127.0.0.1:{port}']
            words = f'join=127.0.0.1:{port}'
        else:
            started.server, url = relay_server(a, rooms)
            serving = ['--server', url, '--host']
            words = f'server={url}'
        with open(os.path.join(work, 'host.txt'), 'w') as f:
            f.write(script('3nn'))
        host_out = os.path.join(work, 'host')
        host = started.host = Process([a.native, '--headless', '--script', os.path.join(work, 'host.txt'),
                                                    '--out', host_out, '--data-dir', a.data, *serving, '--name', 'Ann',
                                      *GAME], env=env)
        code = host.wait_for_line(r'room ([A-Z]{6})').group(1)
        rec = os.path.join(rooms, code + '.rec')

        tab = started.tab = Tab(browser)
        given = give_script(tab, script('7nn'))
        # The host's own server needs no code: its one room is open.
        where = words if embedded else f'{words}&code={code}'
        tab.call('Page.navigate', {'url': f'{base}?{where}&name=Bob&colour=40&scale=1'})
        if embedded:
            until(lambda: count(rec, ' key 7') >= 4, 'the guest never struck 4 times')
            tab.js('for (const k in Module.vondeLinks) '
                   'if (Module.vondeLinks[k].ws) Module.vondeLinks[k].ws.close()')
            until(lambda: count(rec, ' key 3') >= 12, 'the host never struck 12 times')
            os.kill(host.proc.pid, signal.SIGSTOP)
            try:
                if not tab.js('Module.vondeLinks.next > 2'):
                    problems.append('the page did not connect again after its connection dropped')
                # The page plays on to the host's turn and waits there.
                struck = -1
                while struck != count(rec, ' key 7'):
                    struck = count(rec, ' key 7')
                    time.sleep(1)
                given = give_script(tab, script('7nn', ROUNDS - struck), given)
                tab.call('Page.reload')
                tab.wait_for("document.body && document.body.dataset.state === 'running'")
                time.sleep(1)
            finally:
                os.kill(host.proc.pid, signal.SIGCONT)
        state, status, said = tab.ended()
        w_dump = tab.js("document.getElementById('dump').textContent").encode()
        try:
            host.proc.wait(timeout=GAME_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            problems.append('the host did not end: ' + host.said())
        if state != 'ended' or status != '0':
            problems.append(f'the page ended {state} with status {status}: {said.strip()}')
        if host.proc.returncode != 0:
            problems.append(f'the host ended with {host.proc.returncode}: {host.said()}')
        h_dump = read(os.path.join(host_out, 'final.json'))
        r_dump = room_replayed(a, rec, work, problems)
        if w_dump != h_dump:
            keep_page_state(work, w_dump)
            problems.append(f'the page and the host end in other states (see {work})')
        if r_dump != h_dump:
            problems.append(f'the room file replays to another state than the host\'s (see {work})')
    return run_game(name, work, body)


def handed_over(browser, base, a, tmp):
    """The host goes in its turn (its script ends there); the page, with `hand-over` in its
    address, gives the host's seat to the computer, which plays it, and ends the game with Q in
    its own turn: the page's final state is the room file's replayed."""
    name = "the host gone, the page hands its seat to the computer"
    work = os.path.join(tmp, 'handed_over')
    rooms = os.path.join(work, 'rooms')
    os.makedirs(rooms)
    def body(started, problems):
        started.server, url = relay_server(a, rooms)
        with open(os.path.join(work, 'host.txt'), 'w') as f:
            f.write('type 3nn\n' * 2 + 'wait 600000\n')
        host = started.host = Process(
            [a.native, '--headless', '--script', os.path.join(work, 'host.txt'), '--out',
             os.path.join(work, 'host'), '--data-dir', a.data, '--server', url, '--host',
             '--name', 'Ann', *GAME], env=dict(os.environ, XDG_DATA_HOME=os.path.join(work, 'home')))
        code = host.wait_for_line(r'room ([A-Z]{6})').group(1)
        rec = os.path.join(rooms, code + '.rec')
        tab = started.tab = Tab(browser)
        give_script(tab, 'type 7nn\n' * 3 + 'key Q\n' * 6 + ENDING)
        tab.call('Page.navigate', {'url': f'{base}?server={url}&code={code}&name=Bob&hand-over=novice&scale=1'})
        state, status, said = tab.ended()
        w_dump = tab.js("document.getElementById('dump').textContent").encode()
        if state != 'ended' or status != '0':
            problems.append(f'the page ended {state} with status {status}: {said.strip()}')
        if count(rec, ' handed 1 novice') != 1:
            problems.append(f'the room file does not hand seat 1 over once (see {rec})')
        r_dump = room_replayed(a, rec, work, problems)
        if w_dump != r_dump:
            keep_page_state(work, w_dump)
            problems.append(f'the page ends otherwise than the room file replayed (see {work})')
    return run_game(name, work, body)


def no_server(browser, base):
    """An address with nobody there, plain or TLS (a TLS host's wss:// address, without a code):
    the page ends with the link's own reason."""
    problems = []
    for join, rest, url in (('127.0.0.1:{}', '&code=abcdef', 'ws://127.0.0.1:{}/'),
                            ('wss://127.0.0.1:{}', '', 'wss://127.0.0.1:{}/')):
        tab = Tab(browser)
        port = free_port()
        tab.open(f'{base}?join={join.format(port)}{rest}&name=Bob')
        state, status, said = tab.ended()
        tab.close()
        words = 'no connection to ' + url.format(port)
        if (state, status) != ('ended', '1') or words not in said:
            problems.append(f'the page ended {state} with status {status}, saying {said.strip()!r}, '
                            f'not {words!r}')
    print(f"{'FAIL' if problems else 'ok  '} nobody at the address", *problems, sep='\n     ')
    return problems


GAMES = [('a duel through vonde-server', False),
         ("a duel on the host's own server, the page dropped and reloaded", True)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--site', required=True)
    ap.add_argument('--native', required=True)
    ap.add_argument('--server', required=True, help='the vonde-server program')
    ap.add_argument('--data', help='the native data folder (default: beside --native)')
    ap.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    ap.add_argument('--keep', help='keep the runs in this folder')
    a = ap.parse_args()
    a.data = a.data or os.path.join(os.path.dirname(os.path.abspath(a.native)), 'data')
    with tempfile.TemporaryDirectory(prefix='vonde_online_') as scratch:
        tmp = a.keep or scratch
        os.makedirs(tmp, exist_ok=True)
        site = serve(os.path.abspath(a.site))
        browser = Browser(a.chromium, os.path.join(tmp, 'profile'))
        try:
            base = f'http://127.0.0.1:{site.server_address[1]}/'
            problems = no_server(browser, base) + [
                p for name, embedded in GAMES for p in play(browser, base, a, tmp, name, embedded)
            ] + handed_over(browser, base, a, tmp)
        finally:
            browser.close()
            site.shutdown()
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
