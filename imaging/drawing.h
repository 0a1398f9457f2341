#pragma once
// Numbered image and font slots and the one-picture-at-a-time drawing layer over GDI.
// Win32 only. Every operation runs on the GUI thread.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "imaging/color.h"

// A slot holds an HBITMAP, or an HICON when the image loader produced one.
using ImageHandle = HANDLE;

struct ImageSlot {
  ImageHandle handle = nullptr;
  short width = 0;   // held in 16 bits, read back sign-extended
  short height = 0;
  unsigned short depth = 0;
  // The handle is an HICON, as the loader made it; else an HBITMAP. Kept,
  // not asked of the handle: an icon's number (a window-manager handle) can
  // equal a live bitmap's (a GDI handle), and GetObjectType then calls it a
  // bitmap.
  bool icon = false;
};

// Where drawing goes; the only kind is an image, whose device context is
// deleted when the drawing ends.
struct DrawingTarget {
  HDC dc = nullptr;
};

// Start-up and shutdown.
void InitDrawingLayer();     // the layer's black brush and pen
void InitFontLayer();
void InitImageLayer();
void ReleaseAllImages();
void ReleaseAllFonts();

HBITMAP NewImage(int slot, int width, int height);
void ReleaseImage(int slot);
int HasImage(int slot);
ImageHandle SelectImage(int slot);
int CurrentImageWidth();
int CurrentImageHeight();
std::optional<DrawingTarget> CurrentImageTarget();
HDC BeginDrawing(const std::optional<DrawingTarget>& target);
void EndDrawing();

void FillBox(int x, int y, int width, int height, ColorRef color);
void WritePixel(int x, int y, ColorRef color);
ColorRef ReadPixel(int x, int y);
void SetTextPosition(int x, int y);
void DrawString(std::string_view text);
// One Unicode character through the Unicode text output (TextOutW).
void DrawCharacter(char32_t character);
// Whether the current font itself has a glyph for the character (no font
// linking: what DrawCharacter would take from another face counts as none).
bool FontHasCharacter(char32_t character);
int MeasureString(std::string_view text);
void UseFont(HFONT font);
void DrawImageScaled(ImageHandle handle, int x, int y, int width, int height);

HFONT NewFont(int slot, const char* face, int points);
HFONT FontHandle(int slot);

// Used by the image loader: puts a handle it made into a slot (the slot's old
// picture must already be released) and makes the slot current.
ImageSlot& ImageSlotRecord(int slot);
void MakeCurrentImage(int slot);
// Fills width, height and depth of a slot record from its handle.
void DescribeImage(ImageSlot& record);

// Bulk access: rows [y0, y0 + rows) of the picture in the slot as COLORREF
// values, row by row, exactly what ReadPixel gives pixel by pixel (an icon or
// a picture that cannot be read gives kInvalidColor everywhere). Rows outside
// the picture are not allowed. Returns false when the slot is empty.
bool ReadImageRows(int slot, int y0, int rows, std::vector<ColorRef>& out);
// Writes rows back; the bitmap keeps the nearest color it can hold, as WritePixel does.
bool WriteImageRows(int slot, int y0, int rows, const std::vector<ColorRef>& pixels);
// Sets rows [y0, y0 + rows) of a width x height bitmap, slot or not, from
// 32-bit pixels (blue, green, red, 0), the bottom row first as GDI numbers
// scan lines. False when GDI did not take them all.
bool SetBitmapRows(HBITMAP bitmap, int width, int height, int y0, int rows, const std::uint32_t* dib);
