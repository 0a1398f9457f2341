#!/usr/bin/env python3
"""Moving pictures through the native glyphwright-cli: each frame of an
animation it writes equals the still conversion of that frame (the frame
written out by `pixels --frame N`, then converted as a still), for GIF, APNG,
WebP and two video codecs made here by ffmpeg; the asciicast recording read
back by an independent terminal emulator (pyte); bad files give one line,
exit 1 and no file.

usage: check_animations.py --cli PROGRAM --work DIR   (exit 77: no ffmpeg)
"""
import argparse
import json
import re
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from gwtools import run  # noqa: E402

CLIPS = {  # name: (ffmpeg arguments, frames, seconds a frame)
    "clip.gif": ("-f lavfi -i testsrc2=size=96x52:rate=5:duration=1 -loop 0", 5, 0.2),
    "clip.apng": ("-f lavfi -i testsrc2=size=96x52:rate=5:duration=1 -plays 0 -f apng", 5, 0.2),
    "clip.webp": ("-f lavfi -i testsrc2=size=96x52:rate=5:duration=1 -c:v libwebp_anim -loop 0", 5, 0.2),
    "h264.mp4": ("-f lavfi -i testsrc2=size=96x52:rate=10:duration=0.5 -c:v libx264 -pix_fmt yuv420p", 5, 0.1),
    "vp9.webm": ("-f lavfi -i testsrc2=size=96x52:rate=10:duration=0.5 -c:v libvpx-vp9 -deadline realtime", 5, 0.1),
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def make(work, name, arguments):
    path = work / name
    ran = run(["ffmpeg", "-nostdin", "-v", "error", "-y", *arguments.split(), path])
    if ran.code != 0:
        raise SystemExit(f"cannot make {name}: {ran.err.decode(errors='replace')}")
    return path


def screen_of(text, columns, rows):
    """The cells a terminal shows after `text`: (character, fg, bg) for each."""
    import pyte
    screen = pyte.Screen(columns, rows)
    stream = pyte.Stream(screen)
    stream.feed(text)
    return [[(c.data, c.fg, c.bg) for c in (screen.buffer[y][x] for x in range(columns))] for y in range(rows)]


def replay_cast(path):
    """The header and, for each event, its time and the screen after it."""
    import pyte
    lines = path.read_text(encoding="utf-8").splitlines()
    header = json.loads(lines[0])
    screen = pyte.Screen(header["width"], header["height"])
    stream = pyte.Stream(screen)
    shown = []
    for line in lines[1:]:
        time, kind, data = json.loads(line)
        assert kind == "o"
        stream.feed(data)
        shown.append((time, [[(c.data, c.fg, c.bg) for c in (screen.buffer[y][x] for x in range(header["width"]))]
                             for y in range(header["height"])]))
    return header, shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not shutil.which("ffmpeg"):
        print("no ffmpeg: skipped")
        return 77
    try:
        import pyte  # noqa: F401
        have_pyte = True
    except ImportError:
        have_pyte = False
        print("no pyte (python3-pyte): the recordings are not replayed")
    cli = args.cli
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    size = ["--columns", "12"]

    for name, (arguments, count, period) in CLIPS.items():
        clip = make(work, name, arguments)
        stem = Path(name).stem + "-" + Path(name).suffix[1:]
        # Each frame as the frame source gives it, converted as a still.
        stills_text, stills_ansi, stills_html = [], [], []
        for n in range(count):
            ppm = work / f"{stem}-{n}.ppm"
            ran = run([cli, "pixels", "--frame", n, clip, ppm])
            check(ran.code == 0, f"{name}: pixels --frame {n}: {ran.err!r}")
            stills_text.append(run([cli, "convert", *size, ppm]).out)
            stills_ansi.append(run([cli, "convert", *size, "--color", "256", ppm]).out)
            stills_html.append(run([cli, "convert", *size, "--format", "html", ppm]).out.decode())
        check(run([cli, "pixels", "--frame", count, clip, work / "none.ppm"]).code == 1, f"{name}: a frame too many")

        # One text file a frame, each the still's bytes.
        folder = work / f"{stem}-frames"
        ran = run([cli, "convert", *size, "--frames", "all", "--output-dir", folder, clip])
        check(ran.code == 0, f"{name}: --frames all: {ran.err!r}")
        files = sorted(folder.iterdir()) if folder.exists() else []
        check([f.name for f in files] == [f"{Path(name).stem}-{n + 1:06d}.txt" for n in range(count)],
              f"{name}: frame files {[f.name for f in files]}")
        for n, f in enumerate(files):
            check(f.read_bytes() == stills_text[n], f"{name}: frame file {n + 1} differs from its still")

        # --frames N-N to a file: that frame as the still.
        ran = run([cli, "convert", *size, "--frames", "2-2", clip])
        check(ran.out == stills_text[2], f"{name}: --frames 2-2 differs from frame 2's still")

        # The animated page: a <pre> a frame, each the still page's, with its time.
        page = work / f"{stem}.html"
        ran = run([cli, "convert", *size, "--format", "html", "--output", page, clip])
        check(ran.code == 0, f"{name}: --format html: {ran.err!r}")
        text = page.read_text(encoding="utf-8") if page.exists() else ""
        frames = re.findall(r'<pre data-ms="(\d+)">\n(.*?)</pre>', text, re.S)
        check(len(frames) == count, f"{name}: page has {len(frames)} frames")
        for n, (ms, pre) in enumerate(frames):
            still = re.search(r"<pre>\n(.*?)</pre>", stills_html[n], re.S).group(1)
            check(pre == still, f"{name}: page frame {n} differs from its still")
            check(abs(int(ms) - period * 1000) <= 1, f"{name}: page frame {n} shown {ms} ms")
        check("http" not in text and "src=" not in text, f"{name}: the page refers to something outside")

        # The recording, replayed by another terminal: each event's screen is
        # a frame's still, at the frame's time.
        cast = work / f"{stem}.cast"
        ran = run([cli, "convert", *size, "--color", "256", "--format", "cast", "--output", cast, clip])
        check(ran.code == 0, f"{name}: --format cast: {ran.err!r}")
        if have_pyte and cast.exists():
            header, shown = replay_cast(cast)
            check(header["version"] == 2, f"{name}: cast version")
            rows = stills_ansi[0].count(b"\n")
            check(header["height"] == rows and header["width"] == 12, f"{name}: cast grid {header}")
            check(len(shown) >= 2, f"{name}: only {len(shown)} events")
            for time, screen in shown:
                n = round(time / period)
                check(abs(time - n * period) < 1e-3, f"{name}: event at {time}")
                # The still's last line end would scroll the screen.
                still = stills_ansi[n].decode().rstrip("\n").replace("\n", "\r\n")
                expected = screen_of(still, header["width"], header["height"])
                check(screen == expected, f"{name}: cast frame {n} differs from its still")

    # The first frame, exactly, to a file or a pipe without the new options.
    gif = work / "clip.gif"
    first = run([cli, "convert", *size, work / "clip-gif-0.ppm"]).out
    check(run([cli, "convert", *size, gif]).out == first, "a GIF to a pipe is not its first frame's still")

    # Bad files: one line, exit 1, nothing written.
    mp4 = (work / "h264.mp4").read_bytes()
    (work / "truncated.mp4").write_bytes(mp4[: len(mp4) // 2])
    make(work, "sound.wav", "-f lavfi -i sine=duration=0.2")
    huge = bytearray((work / "clip.gif").read_bytes())
    huge[6:10] = b"\xff\xff\xff\xff"
    (work / "huge.gif").write_bytes(bytes(huge))
    (work / "noise.bin").write_bytes(b"\x5a" * 4096)
    for bad in ["truncated.mp4", "sound.wav", "huge.gif", "noise.bin"]:
        out = work / "bad" / (bad + ".cast")
        out.parent.mkdir(exist_ok=True)
        ran = run([cli, "convert", "--format", "cast", "--output", out, work / bad])
        lines = ran.err.decode(errors="replace").splitlines()
        check(ran.code == 1 and len(lines) == 1, f"{bad}: exit {ran.code}, {lines}")
        check(list(out.parent.iterdir()) == [], f"{bad}: left {list(out.parent.iterdir())}")
    ran = run([cli, "convert", "--format", "cast", "--output", work / "bad" / "still.cast", work / "clip-gif-0.ppm"])
    check(ran.code == 1 and b"not a moving picture" in ran.err, f"a still as --format cast: {ran.err!r}")

    for bad, says in [(["--frames", "3-1"], b"before the first"), (["--loop", "0"], b"--loop"),
                      (["--speed", "0"], b"--speed"), (["--frames", "all"], b"--output-dir"),
                      (["--start", "-1"], b"--start"), (["--format", "cast", "--encoding", "cp1252"], b"--encoding")]:
        ran = run([cli, "convert", *bad, gif])
        check(ran.code == 2 and says in ran.err, f"{bad}: exit {ran.code}, {ran.err!r}")

    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
