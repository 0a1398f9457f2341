#pragma once
// A glyph rendered apart from the drawing layer: into a fresh 8 x 13 DIB
// section in `font`, black on white, the pure black pixels as ink.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "engine/glyph_mask_table.h"

// `draw` writes the text at (0, 0) of the device context it is given.
inline CellMask RenderIndependently(HFONT font, const std::function<void(HDC)>& draw) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = CELL_WIDTH;
  info.bmiHeader.biHeight = -CELL_HEIGHT;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(dc, font);
  RECT all{0, 0, CELL_WIDTH, CELL_HEIGHT};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, 0);
  SetBkColor(dc, 0xFFFFFF);
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  draw(dc);
  GdiFlush();
  CellMask mask{};
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int j = 0; j < CELL_PIXELS; ++j) mask[j] = (pixels[j] & 0xFFFFFFu) == 0 ? 1 : 0;
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return mask;
}
