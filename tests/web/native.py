"""The native headless program beside the page, whose end the page's is compared with."""
import os
import subprocess

RUN_TIMEOUT_S = 120


def read(path):
    """The file's bytes, or None when it was not written."""
    try:
        with open(path, 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None


def native_run(native, data, args, out, timeout=RUN_TIMEOUT_S):
    """The native headless program with `args`, its files in `out`: its exit status, its final
    state's bytes (None when it wrote none) and what it said on standard error."""
    os.makedirs(out, exist_ok=True)
    st = subprocess.run([native, '--headless', *args, '--out', out, '--data-dir', data],
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
    return st.returncode, read(os.path.join(out, 'final.json')), st.stderr.decode(errors='replace')


def native_replay(native, data, rec, out, mode='replay', timeout=RUN_TIMEOUT_S):
    """The recording in file `rec` given to the native program: --replay, or --resume with a
    script that ends at once (the state where the players take over). As native_run."""
    args = ['--replay', rec] if mode == 'replay' else ['--resume', rec, '--script', os.devnull]
    return native_run(native, data, args, out, timeout)
