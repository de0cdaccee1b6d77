#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, as if started at a console, for the test scripts.

usage: pty-run.py OUTPUT KEYS COMMAND...

Each byte of KEYS is typed once the program's output has been quiet for a moment and the
program is asleep (it is then waiting for a key, not merely slow on a busy machine). Everything
the program shows is written to OUTPUT. Exits with the program's status, 128 + n when signal n
ended it, and 124 when it has not ended within the time limit.

Two settings in the environment, both optional:
  PTY_RUN_SIZE=COLUMNSxROWS   the terminal's window size, set before the program starts
  PTY_RUN_MARKS=FILE          writes to FILE, one a line, how many bytes of OUTPUT had been
                              shown when each key was typed: where each wait's screen ends
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

QUIET_SECONDS = 0.7
LIMIT_SECONDS = 30


def asleep(pid):
    """Whether the process sleeps, as at a wait for input, rather than runs or waits for a core."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "S"
    except (OSError, IndexError):
        return True  # no /proc: the quiet alone tells


def main():
    output_path, keys, command = sys.argv[1], sys.argv[2].encode(), sys.argv[3:]
    os.environ.setdefault("TERM", "xterm")
    size = os.environ.pop("PTY_RUN_SIZE", "")
    marks_path = os.environ.pop("PTY_RUN_MARKS", "")
    marks = []
    pid, terminal = pty.fork()
    if pid == 0:
        if size:
            columns, rows = (int(n) for n in size.split("x"))
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        # As an interactive shell does: a runner started with these ignored (nohup, a CI job
        # in the background) must not hand the ignore on, or Ctrl-C at the terminal does nothing.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        signal.signal(signal.SIGQUIT, signal.SIG_DFL)
        os.execvp(command[0], command)
    shown = bytearray()
    started = last_output = time.monotonic()
    ended = False
    while time.monotonic() - started < LIMIT_SECONDS:
        ready, _, _ = select.select([terminal], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(terminal, 65536)
            except OSError:  # the program has ended and closed its side
                chunk = b""
            if not chunk:
                ended = True
                break
            shown += chunk
            last_output = time.monotonic()
        elif keys and shown and time.monotonic() - last_output > QUIET_SECONDS and asleep(pid):
            os.write(terminal, keys[:1])
            marks.append(len(shown))
            keys = keys[1:]
            last_output = time.monotonic()
    if not ended:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    with open(output_path, "wb") as output:
        output.write(shown)
    if marks_path:
        with open(marks_path, "w") as marks_file:
            marks_file.writelines(f"{mark}\n" for mark in marks)
    if not ended:
        sys.exit(124)
    code = os.waitstatus_to_exitcode(status)
    sys.exit(128 - code if code < 0 else code)


if __name__ == "__main__":
    main()
