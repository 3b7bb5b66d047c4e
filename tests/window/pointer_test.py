#!/usr/bin/env python3
"""The window's pointer under a real X server, moved by xdotool.

The program plays in its window on an Xvfb display of this script's own. The X pointer is
moved to random places (some of them off the window), then clicked. After each move the X
pointer must still be on the window (the window holds the mouse), and the game must have
taken the click with its pointer on the screen pixel that the X pointer is over: the place
the window shows there, mapped into the 640 x 480 screen. Where the game's pointer was at each
press comes from the window's pointer log (VONDE_POINTER_LOG); the game's recording (--record)
must hold every press and replay headless to the same end.

  pointer_test.py --native build/test/vonde --case 2x [--moves N] [--seed S]

Cases: 1x (640 x 480), 2x (1280 x 960), letterbox (a 1000 x 700 window by whole factors) and
fit (a 1700 x 950 window, --scale fit). Everything is bounded in time, and the display and the
program are stopped however the test ends.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 640, 480
CASES = {
    # display size, window size (None: as the program opens it), --scale
    '1x': ((1024, 768), None, 'whole'),
    '2x': ((1280, 1024), None, 'whole'),
    'letterbox': ((1920, 1080), (1000, 700), 'whole'),
    'fit': ((1920, 1080), (1700, 950), 'fit'),
}
SKIP = 77  # ctest's SKIP_RETURN_CODE


def layout(w, h, scale):
    """Where the screen lies in a w x h window: (ox, oy, width, height)."""
    k = max(1, min(w // SCREEN_W, h // SCREEN_H))
    if scale == 'fit' and w >= SCREEN_W and h >= SCREEN_H:
        sw, sh = w, h
        if w * SCREEN_H <= h * SCREEN_W:
            sh = (w * SCREEN_H * 2 + SCREEN_W) // (2 * SCREEN_W)
        else:
            sw = (h * SCREEN_W * 2 + SCREEN_H) // (2 * SCREEN_H)
        return (w - sw) // 2, (h - sh) // 2, sw, sh
    return (w - SCREEN_W * k) // 2, (h - SCREEN_H * k) // 2, SCREEN_W * k, SCREEN_H * k


def xdo(*args, timeout=10):
    return subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True,
                          timeout=timeout, env=os.environ).stdout


def geometry(wid):
    out = xdo('getwindowgeometry', wid)
    pos = re.search(r'Position: (-?\d+),(-?\d+)', out)
    size = re.search(r'Geometry: (\d+)x(\d+)', out)
    return int(pos[1]), int(pos[2]), int(size[1]), int(size[2])


def wait_for(what, test, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f'FAIL: {what} within {seconds} s')


def start_display(size, log):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0',
                             f'{size[0]}x{size[1]}x24', '-nolisten', 'tcp'],
                            pass_fds=(write_fd,), stdout=log, stderr=log)
    os.close(write_fd)
    number = b''
    end = time.monotonic() + 20
    while not number.endswith(b'\n') and time.monotonic() < end:
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip():
        xvfb.kill()
        raise SystemExit('FAIL: Xvfb gave no display number')
    return xvfb, ':' + number.decode().strip()


def leave(game):
    """"!" leaves at once; the first may only bring the view back from the last square looked at."""
    for _ in range(3):
        xdo('key', 'exclam')
        try:
            game.wait(timeout=3)
            return
        except subprocess.TimeoutExpired:
            pass
    raise SystemExit('FAIL: the game did not leave on "!"')


def clean_up(processes, log, work):
    for p in processes:
        if p and p.poll() is None:
            p.kill()
            p.wait(timeout=10)
    log.close()
    shutil.rmtree(work, ignore_errors=True)


def tools_missing():
    for tool in ('Xvfb', 'xdotool'):
        if not shutil.which(tool):
            print(f'{tool} is missing (apt-get install xvfb xdotool)')
            return True
    return False


def clicks_taken(log):
    """The game's pointer at each press, as the game read it, and the places the
    window moved the mouse to since the press before."""
    places, warps = [], []
    for line in open(log):
        m = re.match(r'\d+ press (\S+) (\S+)$', line)
        if m:
            places.append(((float(m[1]), float(m[2])), warps))
            warps = []
        m = re.match(r'\d+ warp (\S+) (\S+)$', line)
        if m:
            warps.append((int(m[1]), int(m[2])))
    return places


def recorded_presses(recording):
    return sum(1 for line in open(recording) if re.match(r'\d+ press left$', line))


def run(native, case, moves, seed):
    display_size, window_size, scale = CASES[case]
    work = tempfile.mkdtemp(prefix='vonde-pointer-')
    log = open(os.path.join(work, 'log.txt'), 'w')
    xvfb = game = None
    try:
        xvfb, display = start_display(display_size, log)
        os.environ['DISPLAY'] = display
        pointer_log = os.path.join(work, 'pointer.log')
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, 'data'), VONDE_POINTER_LOG=pointer_log,
                   # Under the sanitizers the display's libraries keep memory to the end.
                   ASAN_OPTIONS=os.environ.get('ASAN_OPTIONS', '') + ':detect_leaks=0',
                   XDG_CONFIG_HOME=os.path.join(work, 'config'), SDL_AUDIODRIVER='dummy')
        recording = os.path.join(work, 'game.rec')
        game = subprocess.Popen([native, '--quick', '--seed', str(seed), '--scale', scale,
                                 '--record', recording], cwd=work, env=env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        wid = wait_for('the window', lambda: xdo('search', '--name', '^vonde').split())[0]
        if window_size:
            xdo('windowmove', wid, 0, 0)
            xdo('windowsize', wid, *window_size)
            wait_for('the new size', lambda: geometry(wid)[2:] == window_size)
        wx, wy, ww, wh = geometry(wid)
        ox, oy, sw, sh = layout(ww, wh, scale)
        print(f'{case}: window {ww}x{wh} at {wx},{wy}; screen {sw}x{sh} at {ox},{oy}')
        # The game's first turn: the board is drawn and the game waits for the player.
        wait_for('the first turn', lambda: ' turn 1' in open(recording).read())
        time.sleep(0.3)

        rng = random.Random(seed)
        dw, dh = display_size
        expected = []
        for i in range(moves):
            if rng.random() < 0.2:  # off the window, or far off the screen's bounds
                x, y = rng.randrange(-50, dw + 50), rng.randrange(-50, dh + 50)
            else:
                x, y = wx + ox + rng.randrange(sw), wy + oy + rng.randrange(sh)
            x, y = min(max(x, 0), dw - 1), min(max(y, 0), dh - 1)
            # Where the X pointer is just before the click.
            out = xdo('mousemove', x, y, 'sleep', 0.04, 'getmouselocation', '--shell',
                      'click', 1)
            places = []
            for at in re.findall(r'X=\d+\nY=\d+\nSCREEN=\d+\nWINDOW=\d+', out):
                at = dict(re.findall(r'(\w+)=(\d+)', at))
                px, py = int(at['X']), int(at['Y'])
                if not (wx <= px < wx + ww and wy <= py < wy + wh) or at.get('WINDOW') != wid:
                    raise SystemExit(f'FAIL: move {i} to {x},{y}: the X pointer left the window '
                                     f'({px},{py}, window {at.get("WINDOW")})')
                # The screen pixel the window shows under the X pointer.
                sx = (px - wx - ox) * SCREEN_W // sw
                sy = (py - wy - oy) * SCREEN_H // sh
                if not (0 <= sx < SCREEN_W and 0 <= sy < SCREEN_H):
                    raise SystemExit(f'FAIL: move {i} to {x},{y}: the X pointer at {px},{py} is '
                                     f'off the screen ({sx},{sy}) while the game confines it')
                places.append((sx, sy))
            if len(places) != 1:
                raise SystemExit(f'FAIL: xdotool said {out!r}')
            expected.append(places[0])

        leave(game)
        taken = clicks_taken(pointer_log)
        if len(taken) != len(expected) or recorded_presses(recording) != len(expected):
            raise SystemExit(f'FAIL: {len(expected)} clicks made, {len(taken)} taken, '
                             f'{recorded_presses(recording)} recorded')
        # The game may move the pointer itself between the look and the click (the view
        # centred again, new limits), and the mouse with it: such a click lands where the game
        # put the mouse last. Those must stay few.
        wrong, moved = [], 0
        for i, (before, (t, warps)) in enumerate(zip(expected, taken)):
            if t != (int(t[0]), int(t[1])) or (t != before and (not warps or warps[-1] != t)):
                wrong.append((i, before, t, warps))
            elif t != before:
                moved += 1
        for i, before, t, warps in wrong[:5]:
            print(f'click {i}: the X pointer over screen pixel {before}, the game took {t} '
                  f'(the window moved the mouse to {warps})')
        if wrong:
            raise SystemExit(f'FAIL: {len(wrong)} of {len(expected)} clicks landed elsewhere')
        if moved > max(2, len(expected) // 20):
            raise SystemExit(f'FAIL: {moved} of {len(expected)} clicks found the pointer moved '
                             'by the game')
        replay = subprocess.run([native, '--headless', '--replay', recording, '--out',
                                 os.path.join(work, 'replay')], cwd=work, env=env,
                                capture_output=True, text=True, timeout=60)
        if replay.returncode != game.returncode:
            raise SystemExit(f'FAIL: the replay ended with {replay.returncode}, the game with '
                             f'{game.returncode}: {replay.stderr.strip()}')
        print(f'{case}: {len(expected)} moves and clicks, each where the X pointer was '
              f'({moved} after the game moved it); the recording replays')
    finally:
        clean_up((game, xvfb), log, work)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--native', required=True)
    ap.add_argument('--case', choices=sorted(CASES), required=True)
    ap.add_argument('--moves', type=int, default=30)
    ap.add_argument('--seed', type=int, default=7)
    a = ap.parse_args()
    if tools_missing():
        return SKIP
    run(os.path.abspath(a.native), a.case, a.moves, a.seed)
    return 0


if __name__ == '__main__':
    sys.exit(main())
