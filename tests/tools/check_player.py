#!/usr/bin/env python3
"""The terminal player, driven from outside as a user runs it:
`glyphwright-cli convert CLIP` with its standard input and output on a
pseudo-terminal, the bytes read back through a terminal emulator (pyte).

The clip is made here: 64 frames at 10 a second, white, each with a black
bar one cell wide at the frame's own column, so that the screen says which
frame it shows. Checked: the escapes in order (alternate screen and hidden
cursor first, synchronized output around every frame, nothing between
frames, colors reset, cursor shown and main screen back at the end, the
input mode as it was); each frame on the screen is the clip's frame, only
changed cells rewritten; frames come within a frame of the file's clock;
a stopped program drops the late frames, counts them and does not fall
behind; a resize re-fits; q, Esc, Ctrl-C, space and the arrows; SIGINT,
SIGTERM, SIGHUP and a file cut short leave the terminal as it was.

    check_player.py --cli build/native/glyphwright-cli --work DIR

Exit status 0 when all hold, 1 otherwise, 77 when ffmpeg or pyte is missing
or the program reads no moving pictures.
"""
import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gwtools  # noqa: E402

try:
    import pyte
except ImportError:
    pyte = None

FAILURES = []

FRAMES = 64
RATE = 10
CELL = 8
WIDTH = CELL * (FRAMES + 1)  # a white cell after the last bar; it fits 80 columns at its own size
HEIGHT = 26                # two rows of cells

ENTER = b"\x1b[?1049h"
HIDE = b"\x1b[?25l"
LEAVE = b"\x1b[0m\x1b[?25h\x1b[?1049l"
BEGIN = b"\x1b[?2026h"
END = b"\x1b[?2026l"
PLAIN = {"TERM": "xterm", "NO_COLOR": "1"}
TRUECOLOR = {"TERM": "xterm-256color", "COLORTERM": "truecolor"}
STATS = re.compile(rb"(\d+) frames shown, (\d+) dropped as late")


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def make_clip(work, name, extra=()):
    """The bar clip in H.264: frame k has its bar at cell column k."""
    frames = work / "frames"
    frames.mkdir(parents=True, exist_ok=True)
    for k in range(FRAMES):
        rows = []
        for _ in range(HEIGHT):
            row = bytearray(b"\xff" * 3 * WIDTH)
            row[3 * CELL * k:3 * CELL * (k + 1)] = b"\0" * 3 * CELL
            rows.append(bytes(row))
        (frames / f"{k:03d}.png").write_bytes(gwtools.png_bytes(WIDTH, HEIGHT, rows))
    clip = work / name
    # A key frame each second, so that a seek decodes little; near lossless,
    # so that each cell is clearly ink or not.
    made = gwtools.run(["ffmpeg", "-v", "error", "-y", "-framerate", str(RATE), "-i", frames / "%03d.png",
                        "-c:v", "libx264", "-crf", "8",
                        "-g", str(RATE), "-pix_fmt", "yuv420p", *extra, clip])
    if made.code != 0:
        raise SystemExit("ffmpeg failed: " + made.err.decode(errors="replace"))
    return clip


class RecordingScreen(pyte.Screen if pyte else object):
    """A screen that notes each cell a character is written to."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.written = set()

    def draw(self, data):
        for i in range(len(data)):
            self.written.add((self.cursor.y, self.cursor.x + i))
        super().draw(data)


def cells_of(screen):
    return [[(c.data, c.fg, c.bg) for c in (screen.buffer[y][x] for x in range(screen.columns))]
            for y in range(screen.lines)]


def shown_frame(screen):
    """The frame on the screen: the column of the bar (ink in each row),
    None when it is not one clear bar."""
    columns = [x for x in range(screen.columns) if screen.buffer[0][x].data not in (" ", "")]
    if len(columns) != 1:
        return None
    x = columns[0]
    return x if all(screen.buffer[y][x].data not in (" ", "") for y in range(HEIGHT // 13)) else None


class Session:
    """One run of the program with a pseudo-terminal for standard input and
    output (and standard error, when asked), its output read as it comes."""

    def __init__(self, cli, args, env, columns=80, rows=24, stderr_on_terminal=False):
        self.master, self.slave = os.openpty()
        self.set_size(columns, rows)
        self.mode_before = termios.tcgetattr(self.slave)
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), **env}
        self.process = subprocess.Popen(
            [str(cli), "convert", *map(str, args)], stdin=self.slave, stdout=self.slave,
            stderr=self.slave if stderr_on_terminal else subprocess.PIPE, env=full_env, start_new_session=True)
        self.chunks = []  # (arrival time, bytes)
        self.lock = threading.Lock()
        self.done = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def set_size(self, columns, rows):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def _read(self):
        while True:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 1 << 16)
                except OSError:
                    return
                with self.lock:
                    self.chunks.append((time.monotonic(), data))
            elif self.done:
                return

    def output(self):
        with self.lock:
            return b"".join(data for _, data in self.chunks)

    def frame_ends(self):
        """The arrival time of each frame's end."""
        with self.lock:
            chunks = list(self.chunks)
        times = []
        for arrived, data in chunks:
            times += [arrived] * data.count(END)
        return times

    def wait_frames(self, count, timeout=10):
        limit = time.monotonic() + timeout
        while len(self.frame_ends()) < count and time.monotonic() < limit and self.process.poll() is None:
            time.sleep(0.005)
        return len(self.frame_ends())

    def input_mode(self):
        return termios.tcgetattr(self.slave)

    def send(self, data):
        os.write(self.master, data)

    def finish(self, timeout=20):
        """(exit code or "timeout", standard error) once the program ends."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            code = "timeout"
        err = self.process.stderr.read() if self.process.stderr else b""
        time.sleep(0.1)
        self.done = True
        self.reader.join()
        self.mode_after = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return code, err


def frames_of(out):
    """Each frame's bytes (between the synchronized output marks), and what
    came outside them: before the first, between any two, after the last."""
    frames, outside, at = [], [], 0
    while True:
        begin = out.find(BEGIN, at)
        if begin < 0:
            outside.append(out[at:])
            return frames, outside
        end = out.find(END, begin)
        if end < 0:
            outside.append(out[at:])
            return frames, outside
        outside.append(out[at:begin])
        frames.append(out[begin + len(BEGIN):end])
        at = end + len(END)


def check_terminal_back(name, session, out, code, expected_code):
    """The ways out all end alike: the main screen, cursor and colors back, the input mode as found."""
    check(code == expected_code, f"{name}: exit code {code}, not {expected_code}")
    check(out.startswith(ENTER) and out.find(HIDE) < out.find(BEGIN) if BEGIN in out else out.startswith(ENTER),
          f"{name}: the alternate screen and the hidden cursor do not come first")
    check(out.endswith(LEAVE), f"{name}: the output does not end in colors reset, cursor shown, main screen: "
          f"{out[-40:]!r}")
    check(session.mode_after == session.mode_before, f"{name}: the input mode is not restored")


def replay(name, out, columns, rows, resizes=()):
    """Plays the frames through a terminal emulator: (the frame each shows,
    whether each rewrote only changed cells). `resizes`: (index of the first
    frame drawn at the new size, columns, rows)."""
    screen = RecordingScreen(columns, rows)
    stream = pyte.ByteStream(screen)
    frames, outside = frames_of(out)
    check(outside[0].startswith(ENTER) and all(not piece for piece in outside[1:-1]),
          f"{name}: bytes outside synchronized output between frames")
    shown, only_changed = [], []
    sizes = {index: (c, r) for index, c, r in resizes}
    stream.feed(outside[0])
    for index, frame in enumerate(frames):
        if index in sizes:
            screen.resize(sizes[index][1], sizes[index][0])
        before = cells_of(screen)
        screen.written = set()
        stream.feed(BEGIN + frame + END)
        after = cells_of(screen)
        whole = b"\x1b[2J" in frame
        only_changed.append(whole or all(before[y][x] != after[y][x] for y, x in screen.written
                                         if y < screen.lines and x < screen.columns))
        shown.append(shown_frame(screen))
    return shown, only_changed


def stats_of(err):
    found = STATS.search(err)
    return (int(found.group(1)), int(found.group(2))) if found else None


def check_whole_play(cli, clip):
    """Played to the end: every frame, each the clip's, in order, on time,
    only changed cells rewritten after the first."""
    name = "a whole play"
    session = Session(cli, [clip, "--verbose", "--duration", "3"], PLAIN)
    session.wait_frames(3)
    mode = session.input_mode()
    check(not (mode[3] & (termios.ICANON | termios.ECHO)), f"{name}: the input is not in raw mode while playing")
    code, err = session.finish()
    out = session.output()
    check_terminal_back(name, session, out, code, 0)
    shown, only_changed = replay(name, out, 80, 24)
    check(shown == list(range(30)), f"{name}: the frames shown are {shown}, not 0 to 29")
    check(all(only_changed[1:]), f"{name}: frames that rewrite unchanged cells: "
          f"{[i for i, ok in enumerate(only_changed) if not ok]}")
    check(stats_of(err) == (30, 0), f"{name}: the count said is {err!r}")
    ends = session.frame_ends()
    if check(len(ends) == 30, f"{name}: {len(ends)} frames drawn"):
        late = [(k, round(ends[k] - ends[0] - k / RATE, 3)) for k in range(30) if abs(ends[k] - ends[0] - k / RATE) > 1 / RATE]
        check(not late, f"{name}: frames off the file's clock by more than a frame (frame, seconds): {late}")
        print(f"{name}: most off the clock {max(abs(ends[k] - ends[0] - k / RATE) for k in range(30)) * 1000:.1f} ms")


def check_colors(cli, clip):
    name = "in truecolor"
    session = Session(cli, [clip, "--duration", "1"], TRUECOLOR)
    code, _ = session.finish()
    out = session.output()
    check_terminal_back(name, session, out, code, 0)
    frames, _ = frames_of(out)
    check(len(frames) == 10, f"{name}: {len(frames)} frames")
    check(all(re.search(rb"\x1b\[0m$", frame) for frame in frames if re.search(rb"\x1b\[[0-9;]*[1-9][0-9;]*m", frame)),
          f"{name}: a frame leaves its colors set")


def check_slowed(cli, clip):
    """Stopped for a while: the frames it missed are dropped and counted, and
    the play ends when the file's clock says."""
    name = "stopped and continued"
    session = Session(cli, [clip, "--stats"], PLAIN)
    session.wait_frames(10)
    session.process.send_signal(signal.SIGSTOP)
    time.sleep(1.5)
    session.process.send_signal(signal.SIGCONT)
    code, err = session.finish()
    out = session.output()
    check_terminal_back(name, session, out, code, 0)
    shown, _ = replay(name, out, 80, 24)
    counts = stats_of(err)
    if check(counts is not None, f"{name}: no count of dropped frames: {err!r}"):
        check(counts[0] == len(shown) and counts[0] + counts[1] == FRAMES and counts[1] >= 10,
              f"{name}: {counts[0]} shown and {counts[1]} dropped of {FRAMES}, {len(shown)} drawn")
    check(shown == sorted(shown) and shown[-1] == FRAMES - 1, f"{name}: frames shown out of order: {shown}")
    ends = session.frame_ends()
    # Not behind: the last frame comes when the file's clock says, the stop notwithstanding.
    behind = ends[-1] - ends[0] - (shown[-1] - shown[0]) / RATE
    check(abs(behind) <= 1 / RATE, f"{name}: the last frame {behind:.3f} s off the file's clock")


def check_resize(cli, clip):
    """A smaller terminal: the next frame is drawn whole at its size; a size
    of the user's stays, drawn again whole."""
    for name, args, expected in (("resized", [], 40), ("resized at --columns 30", ["--columns", "30"], 30)):
        session = Session(cli, [clip, "--duration", "2", *args], PLAIN)
        session.wait_frames(5)
        drawn = len(session.frame_ends())
        session.set_size(40, 10)
        session.process.send_signal(signal.SIGWINCH)
        session.wait_frames(drawn + 3)
        code, _ = session.finish()
        out = session.output()
        check_terminal_back(name, session, out, code, 0)
        frames, _ = frames_of(out)
        # The first frame after the resize clears the screen; later ones are differences again.
        whole = [i for i, f in enumerate(frames) if b"\x1b[2J" in f]
        if not check(len(whole) == 2 and whole[0] == 0 and whole[1] >= drawn,
                     f"{name}: frames drawn whole: {whole} (resized after {drawn})"):
            continue
        screen = RecordingScreen(40, 10)
        pyte.ByteStream(screen).feed(BEGIN + frames[whole[1]] + END)
        widest = max(x for _, x in screen.written) + 1
        check(widest == expected, f"{name}: the frame after the resize is {widest} columns wide, not {expected}")


def check_keys(cli, clip):
    for name, key in (("q", b"q"), ("Esc", b"\x1b"), ("Ctrl-C", b"\x03")):
        session = Session(cli, [clip], PLAIN)
        session.wait_frames(3)
        sent = time.monotonic()
        session.send(key)
        code, _ = session.finish(timeout=5)
        check(time.monotonic() - sent < 1.5, f"{name}: took {time.monotonic() - sent:.2f} s to stop")
        out = session.output()
        check_terminal_back(f"the key {name}", session, out, code, 0)
        check(len(frames_of(out)[0]) < 30, f"{name}: played on")

    name = "space"
    session = Session(cli, [clip], PLAIN)
    session.wait_frames(5)
    session.send(b" ")
    time.sleep(0.2)
    paused = len(session.frame_ends())
    time.sleep(1.0)
    check(len(session.frame_ends()) == paused, f"{name}: frames drawn while paused")
    session.send(b" ")
    resumed = session.wait_frames(paused + 3, timeout=2)
    check(resumed >= paused + 3, f"{name}: playing did not resume")
    session.send(b"q")
    code, _ = session.finish()
    out = session.output()
    check_terminal_back(name, session, out, code, 0)
    shown, _ = replay(name, out, 80, 24)
    # Nothing skipped over the pause: the clock stood still.
    check(shown == list(range(len(shown))), f"{name}: frames skipped over the pause: {shown}")

    name = "the arrows"
    session = Session(cli, [clip], PLAIN)
    session.wait_frames(10)
    before = len(session.frame_ends())
    session.send(b"\x1b[C")
    session.wait_frames(before + 2)
    session.send(b"\x1b[D")
    session.wait_frames(before + 4)
    session.send(b"q")
    code, _ = session.finish()
    out = session.output()
    check_terminal_back(name, session, out, code, 0)
    shown, _ = replay(name, out, 80, 24)
    jumps = [(a, b) for a, b in zip(shown, shown[1:]) if a is not None and b is not None and abs(b - a) > 3]
    check(len(jumps) >= 2 and 45 <= jumps[0][1] - jumps[0][0] <= 55 and -55 <= jumps[1][1] - jumps[1][0] <= -45,
          f"{name}: the jumps are {jumps}, not 5 s forward and back")


def check_signals(cli, clip):
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(sig).name
        session = Session(cli, [clip], PLAIN)
        session.wait_frames(3)
        session.process.send_signal(sig)
        code, _ = session.finish(timeout=5)
        check_terminal_back(name, session, session.output(), code, 1)


def check_cut_file(cli, clip, work):
    """A file cut short: the frames before the cut, then the terminal back
    and one line saying why."""
    name = "a file cut short"
    data = clip.read_bytes()
    cut = work / "cut.mp4"
    cut.write_bytes(data[:len(data) * 2 // 3])
    session = Session(cli, [cut], PLAIN, stderr_on_terminal=True)
    code, _ = session.finish()
    out = session.output()
    leave = out.rfind(LEAVE)
    check(leave >= 0 and out.startswith(ENTER), f"{name}: the terminal was not restored")
    said = out[leave + len(LEAVE):].decode(errors="replace").replace("\r\n", "\n")
    check(code == 1 and said.count("\n") == 1 and said.startswith("glyphwright-cli convert: "),
          f"{name}: exit {code}, said after the restore: {said!r}")
    check(session.mode_after == session.mode_before, f"{name}: the input mode is not restored")
    check(len(frames_of(out)[0]) > 5, f"{name}: the frames before the cut were not shown")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if pyte is None or shutil.which("ffmpeg") is None:
        print("skipped: pyte or ffmpeg is missing")
        return 77
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    # A build without the moving pictures' options refuses --frames as unknown (exit status 2).
    if gwtools.run([args.cli, "convert", "--frames", "0", work / "none.gif"]).code == 2:
        print("skipped: this build reads no moving pictures")
        return 77
    # The index first, so that the file cut short still has it.
    clip = make_clip(work, "bars.mp4", ["-movflags", "+faststart"])
    for step in (check_whole_play, check_colors, check_slowed, check_resize, check_keys, check_signals):
        step(args.cli, clip)
    check_cut_file(args.cli, clip, work)
    if FAILURES:
        print(f"{len(FAILURES)} failures")
        return 1
    print("the player holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
