#include "output/animated_page.h"

#include <algorithm>
#include <cmath>

#include "output/html_page.h"

namespace {

constexpr std::string_view kMoreStyle =
    "pre[data-ms] { display: none; }\n"
    "pre.shown { display: block; }\n"
    "nav { margin-bottom: 8px; font-family: sans-serif; font-size: 13px; }\n";

// Frames are <pre data-ms="..."> in order; the first is shown at once, each
// next one after the last one's time. The clock is the page's: a frame that
// is late is skipped, as the player of the console program does.
constexpr std::string_view kScript = R"(<script>
(function () {
  var frames = document.querySelectorAll('pre[data-ms]');
  var play = document.getElementById('play');
  var loop = document.getElementById('loop');
  var loops = Number(document.body.dataset.loops);
  var shown = 0, round = 1, timer = 0, due = 0;
  function show(i) {
    frames[shown].classList.remove('shown');
    shown = i;
    frames[shown].classList.add('shown');
    document.body.dataset.frame = String(shown);
  }
  function step() {
    var now = performance.now();
    var next = shown;
    while (due <= now) {
      if (next + 1 < frames.length) {
        next += 1;
      } else if (loop.checked && (loops === 0 || round < loops)) {
        next = 0;
        round += 1;
      } else {
        show(next);
        stop();
        return;
      }
      due += Number(frames[next].dataset.ms);
    }
    show(next);
    timer = setTimeout(step, Math.max(0, due - now));
  }
  function start() {
    if (frames.length < 2) return;
    if (shown === frames.length - 1 && !timer) { show(0); round = 1; }
    due = performance.now() + Number(frames[shown].dataset.ms);
    timer = setTimeout(step, Number(frames[shown].dataset.ms));
    play.textContent = 'pause';
  }
  function stop() {
    clearTimeout(timer);
    timer = 0;
    play.textContent = 'play';
  }
  play.addEventListener('click', function () { if (timer) stop(); else start(); });
  if (frames.length) show(0);
  start();
})();
</script>
)";

}  // namespace

std::string AnimatedPageStart(std::string_view title, bool inverted) {
  std::string page = HtmlPageHead(title, inverted, kMoreStyle);
  page += "<body>\n<nav><button id=\"play\" type=\"button\">pause</button> "
          "<label><input id=\"loop\" type=\"checkbox\" checked> loop</label></nav>\n";
  return page;
}

std::string AnimatedPageFrame(std::string_view pre_markup, double duration) {
  const long long ms = std::llround(std::max(0.0, duration) * 1000);
  std::string frame = "<pre data-ms=\"" + std::to_string(ms) + "\">\n";
  frame += pre_markup;
  frame += "</pre>\n";
  return frame;
}

std::string AnimatedPageEnd(int loops) {
  // The loop count sits on the body, read by the script.
  std::string end = "<script>document.body.dataset.loops = '" + std::to_string(std::max(0, loops)) + "';</script>\n";
  end += kScript;
  end += "</body>\n</html>\n";
  return end;
}
