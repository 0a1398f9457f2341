#pragma once
// A moving picture's art as one self-contained page that plays its frames at
// their times: every frame a <pre> of its own (the same markup as a still's
// page), shown one at a time by a small script, with pause and loop
// controls. Nothing is fetched. Written as it goes: the start, then each
// frame as it is converted, then the end, which holds the script.
#include <string>
#include <string_view>

// Up to the first frame: the head, the controls.
std::string AnimatedPageStart(std::string_view title, bool inverted);

// One frame: `pre_markup` as for HtmlPageAround, shown `duration` seconds.
std::string AnimatedPageFrame(std::string_view pre_markup, double duration);

// The end: the player's script. `loops`: 0 for ever, else how many times
// the frames are played before the last one stays.
std::string AnimatedPageEnd(int loops);
