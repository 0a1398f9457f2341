#pragma once
// The black-and-white picture by ReadPixel and WritePixel one pixel at a
// time: the reference RenderBlackWhite (engine/preview_win.h) is checked
// against. Win32 only.

void RenderBlackWhitePixelByPixel(int slot, int threshold);
