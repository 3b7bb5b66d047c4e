#!/usr/bin/env python3
"""How the window shows the game is remembered: F10 and Ctrl+G pressed in a game (after any
set-up screen) reach the settings file when the program ends. F10 in a window at the size the
game gave it also gives it the new scale's size: on a 1366 x 768 desktop 640 x 480 becomes
1024 x 768.

  remembered_test.py --native build/test/vonde
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pointer_test import (SKIP, clean_up, geometry, leave, start_display,  # noqa: E402
                          tools_missing, wait_for, xdo)


def run(native):
    work = tempfile.mkdtemp(prefix='vonde-remembered-')
    log = open(os.path.join(work, 'log.txt'), 'w')
    xvfb = game = None
    try:
        xvfb, display = start_display((1366, 768), log)
        os.environ['DISPLAY'] = display
        conf = os.path.join(work, 'config', 'vonde', 'vonde.conf')
        os.makedirs(os.path.dirname(conf))
        with open(conf, 'w') as f:
            f.write('# mine\nscale = whole\nmouse = grab\nname1 = Ann\n')
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, 'data'),
                   ASAN_OPTIONS=os.environ.get('ASAN_OPTIONS', '') + ':detect_leaks=0',
                   XDG_CONFIG_HOME=os.path.join(work, 'config'), SDL_AUDIODRIVER='dummy')
        recording = os.path.join(work, 'game.rec')
        game = subprocess.Popen([native, '--quick', '--seed', '3', '--record', recording],
                                cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log)
        wid = wait_for('the window', lambda: xdo('search', '--name', '^vonde').split())[0]
        wait_for('the first turn', lambda: ' turn 1' in open(recording).read())
        if geometry(wid)[2:] != (640, 480):
            raise SystemExit(f'FAIL: the window opens at {geometry(wid)[2:]}, not 640 x 480')
        xdo('key', '--window', wid, 'F10', 'ctrl+g')
        wait_for('the window as large as fits', lambda: geometry(wid)[2:] == (1024, 768), 5)
        leave(game)
        text = open(conf).read()
        want = '# mine\nscale = fit\nmouse = free\nname1 = Ann\n'
        if not text.startswith(want):
            raise SystemExit(f'FAIL: the settings file holds {text!r}, not {want!r} first')
        print('F10 and Ctrl+G are remembered at the close')
    finally:
        clean_up((game, xvfb), log, work)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--native', required=True)
    a = ap.parse_args()
    if tools_missing():
        return SKIP
    run(os.path.abspath(a.native))
    return 0


if __name__ == '__main__':
    sys.exit(main())
