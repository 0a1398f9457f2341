#!/usr/bin/env python3
"""Makes glyphwright.html: web/page.html with its style, script, worker (the
engine's JavaScript, which carries the WebAssembly program as base64, then
web/worker.js) and the face (base64) put in place, one file needing nothing else."""
import argparse
import base64
import html
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def inline_script(text: str) -> str:
    # Inside <script> nothing may close the element early.
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--engine", required=True, help="the engine's JavaScript (SINGLE_FILE)")
    parser.add_argument("--face", required=True, help="the TrueType face the art is shown in")
    parser.add_argument("--version", required=True)
    parser.add_argument("--licence", required=True, help="the project's licence")
    parser.add_argument("--notices", required=True, help="the third-party notices of what the page holds")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    page = (HERE / "page.html").read_text(encoding="utf-8")
    parts = {
        "@STYLE@": (HERE / "page.css").read_text(encoding="utf-8"),
        "@SCRIPT@": inline_script((HERE / "page.js").read_text(encoding="utf-8")),
        "@WORKER@": inline_script(pathlib.Path(args.engine).read_text(encoding="utf-8") + "\n" +
                                  (HERE / "worker.js").read_text(encoding="utf-8")),
        "@FACE@": base64.b64encode(pathlib.Path(args.face).read_bytes()).decode("ascii"),
        "@VERSION@": args.version,
        "@NOTICES@": html.escape(pathlib.Path(args.licence).read_text(encoding="utf-8") + "\n" +
                                 pathlib.Path(args.notices).read_text(encoding="utf-8")),
    }
    for mark, text in parts.items():
        if page.count(mark) != 1:
            raise SystemExit(f"make_page.py: {mark} must appear once in page.html")
        page = page.replace(mark, text)
    out = pathlib.Path(args.out)
    temporary = out.with_suffix(".tmp")
    temporary.write_text(page, encoding="utf-8")
    temporary.replace(out)


if __name__ == "__main__":
    main()
