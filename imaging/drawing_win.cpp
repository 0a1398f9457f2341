// Image slots, font slots and the single active drawing, over GDI.
#include "imaging/drawing.h"

#include <algorithm>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/gdi_handles.h"

namespace {

constexpr int kInitialImageSlots = 11;  // slots 0 to 10
constexpr int kImageSlotGrowth = 10;
constexpr int kInitialFontSlots = 10;
constexpr int kFontSlotGrowth = 30;

std::vector<ImageSlot> g_images;
int g_current_image = -1;  // an index, so the reference survives the table growing
std::vector<HFONT> g_fonts;

// The layer's own black brush and pen, kept for the whole run.
HBRUSH g_black_brush = nullptr;
HPEN g_black_pen = nullptr;

// The single image target: making a new one deletes the previous one's DC.
HDC g_image_target_dc = nullptr;

// Bulk reads and writes go band by band; under Wine making a device context
// costs more than moving a band, and so does touching freshly allocated
// pages, so one memory DC and one scratch buffer serve every band.
HDC g_rows_dc = nullptr;
std::vector<std::uint32_t> g_rows_scratch;

HDC RowsDc() {
  if (!g_rows_dc) g_rows_dc = CreateCompatibleDC(nullptr);
  return g_rows_dc;
}

struct DrawingState {
  HDC dc = nullptr;  // none when no drawing is active
  HGDIOBJ previous_brush = nullptr;
  HGDIOBJ previous_pen = nullptr;
  HBRUSH fill_brush = nullptr;
  ColorRef front = kBlack;
  HFONT font = nullptr;
} g_drawing;

void DestroyImageHandle(const ImageSlot& record) {
  if (record.icon) {
    DestroyIcon(static_cast<HICON>(record.handle));
  } else {
    DeleteObject(record.handle);
  }
}

// Whether `handle` is an icon some slot holds (the drawing operations get handles, not slots).
bool HeldAsIcon(ImageHandle handle) {
  return std::any_of(g_images.begin(), g_images.end(),
                     [handle](const ImageSlot& slot) { return slot.icon && slot.handle == handle; });
}

void ReleaseImageTargetDc() {
  if (g_image_target_dc) {
    DeleteDC(g_image_target_dc);
    g_image_target_dc = nullptr;
  }
}

ImageSlot* CurrentSlot() {
  if (g_current_image < 0 || g_current_image >= static_cast<int>(g_images.size())) return nullptr;
  return &g_images[g_current_image];
}

// The bitmap whose size describes a slot: the bitmap itself, or an icon's color bitmap.
bool DescribeHandle(const ImageSlot& record, BITMAP& info) {
  if (!record.icon) return GetObjectA(record.handle, sizeof info, &info) != 0;
  ICONINFO icon{};
  if (!GetIconInfo(static_cast<HICON>(record.handle), &icon)) return false;
  OwnedGdiObject<HBITMAP> mask(icon.hbmMask);
  OwnedGdiObject<HBITMAP> color(icon.hbmColor);
  return color && GetObjectA(color.get(), sizeof info, &info) != 0;
}

// A BITMAPINFO for 32-bit rows of a picture, bottom-up as GDI numbers scan lines.
BITMAPINFO RowsHeader(LONG width, LONG height) {
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  return header;
}

// DIB pixels are 0x00RRGGBB in memory order B, G, R, X; a COLORREF is 0x00BBGGRR.
constexpr ColorRef DibToColor(std::uint32_t v) { return ((v >> 16) & 255u) | (v & 0xFF00u) | ((v & 255u) << 16); }
constexpr std::uint32_t ColorToDib(ColorRef c) { return DibToColor(c); }  // the swap is its own inverse

#if defined(__SSE2__)
inline __m128i DibToColor4(__m128i v) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i red_blue = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16));
  return _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0xFF00)), red_blue);
}
#endif

// Two scan lines of a bulk read, each turned to COLORREF and put in the
// other's place (the same line when they meet in the middle). Big pictures
// pass through here whole, so it goes four pixels at a time where it can.
void SwapLinesToColors(ColorRef* upper, ColorRef* lower, int width) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= width; x += 4) {
    const __m128i from_upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i from_lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + x), DibToColor4(from_lower));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + x), DibToColor4(from_upper));
  }
#endif
  for (; x < width; ++x) {
    const ColorRef from_lower = DibToColor(lower[x]);
    lower[x] = DibToColor(upper[x]);
    upper[x] = from_lower;
  }
}

// A screen-compatible bitmap holding the icon drawn at width x height on
// white, as the preview draws it; null when it cannot be made.
OwnedGdiObject<HBITMAP> IconDrawnOnWhite(HICON icon, int width, int height) {
  OwnedDc display = MakeDisplayDc();
  if (!display) return {};
  OwnedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(display.get(), width, height));
  OwnedDc dc(CreateCompatibleDC(nullptr));
  if (!bitmap || !dc) return {};
  {
    ScopedSelection selection(dc.get(), bitmap.get());
    if (!selection.ok()) return {};
    const RECT all{0, 0, width, height};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!DrawIconEx(dc.get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) return {};
  }
  return bitmap;
}

}  // namespace

void InitDrawingLayer() {
  g_drawing = DrawingState{};
  g_black_brush = CreateSolidBrush(0);
  g_black_pen = CreatePen(PS_SOLID, 0, 0);
}

void InitFontLayer() { g_fonts.assign(kInitialFontSlots, nullptr); }

void InitImageLayer() {
  g_images.assign(kInitialImageSlots, ImageSlot{});
  g_current_image = -1;
}

ImageSlot& ImageSlotRecord(int slot) {
  if (slot >= static_cast<int>(g_images.size())) g_images.resize(slot + kImageSlotGrowth);
  return g_images[slot];
}

void MakeCurrentImage(int slot) {
  ImageSlotRecord(slot);
  g_current_image = slot;
}

void DescribeImage(ImageSlot& record) {
  BITMAP info{};
  if (record.handle && DescribeHandle(record, info)) {
    record.width = static_cast<short>(info.bmWidth);
    record.height = static_cast<short>(info.bmHeight);
    record.depth = info.bmBitsPixel;
  } else {
    record.width = record.height = 0;
    record.depth = 0;
  }
}

HBITMAP NewImage(int slot, int width, int height) {
  MakeCurrentImage(slot);
  ReleaseImage(slot);
  OwnedDc display = MakeDisplayDc();
  if (!display) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(display.get(), width, height);
  if (!bitmap) return nullptr;
  ImageSlot& record = ImageSlotRecord(slot);
  record.handle = bitmap;
  record.icon = false;
  DescribeImage(record);
  if (std::optional<DrawingTarget> target = CurrentImageTarget()) {
    RECT all{0, 0, width, height};
    FillRect(target->dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseImageTargetDc();
  }
  return bitmap;
}

void ReleaseImage(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_images.size())) return;
  ImageSlot& record = g_images[slot];
  if (record.handle) {
    DestroyImageHandle(record);
    record.handle = nullptr;
    record.icon = false;
  }
}

void ReleaseAllImages() {
  for (int slot = 0; slot < static_cast<int>(g_images.size()); ++slot) ReleaseImage(slot);
  if (g_rows_dc) {
    DeleteDC(g_rows_dc);
    g_rows_dc = nullptr;
  }
  std::vector<std::uint32_t>().swap(g_rows_scratch);
}

int HasImage(int slot) {
  return slot >= 0 && slot < static_cast<int>(g_images.size()) && g_images[slot].handle != nullptr;
}

ImageHandle SelectImage(int slot) {
  MakeCurrentImage(slot);
  ImageHandle handle = g_images[slot].handle;
  if (!handle) g_current_image = -1;
  return handle;
}

int CurrentImageWidth() {
  const ImageSlot* slot = CurrentSlot();
  return slot ? slot->width : 0;
}

int CurrentImageHeight() {
  const ImageSlot* slot = CurrentSlot();
  return slot ? slot->height : 0;
}

std::optional<DrawingTarget> CurrentImageTarget() {
  // The previous target's DC goes; if a drawing is still using it, that drawing ends first.
  if (g_image_target_dc && g_drawing.dc == g_image_target_dc) EndDrawing();
  ReleaseImageTargetDc();
  const ImageSlot* slot = CurrentSlot();
  if (!slot || !slot->handle) return std::nullopt;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return std::nullopt;
  // An icon cannot be selected into a DC, so a slot holding one has no target
  // (nor may its number select whatever bitmap has the same one).
  HGDIOBJ previous = slot->icon ? nullptr : SelectObject(dc, slot->handle);
  if (!previous || previous == HGDI_ERROR) {
    DeleteDC(dc);
    return std::nullopt;
  }
  g_image_target_dc = dc;
  return DrawingTarget{dc};
}

HDC BeginDrawing(const std::optional<DrawingTarget>& target) {
  EndDrawing();
  if (!target || !target->dc) return nullptr;
  HDC dc = target->dc;
  g_drawing.dc = dc;
  // Text goes to the current position, which then moves to the end of the text.
  SetTextAlign(dc, TA_UPDATECP);
  g_drawing.previous_brush = SelectObject(dc, g_black_brush);
  g_drawing.previous_pen = SelectObject(dc, g_black_pen);
  g_drawing.front = kBlack;
  g_drawing.fill_brush = CreateSolidBrush(kBlack);
  SetTextColor(dc, kBlack);
  return dc;
}

void EndDrawing() {
  if (!g_drawing.dc) return;
  HDC dc = g_drawing.dc;
  if (g_drawing.previous_brush) SelectObject(dc, g_drawing.previous_brush);
  if (g_drawing.previous_pen) SelectObject(dc, g_drawing.previous_pen);
  if (g_drawing.fill_brush) DeleteObject(g_drawing.fill_brush);
  g_drawing.dc = nullptr;
  g_drawing.previous_brush = g_drawing.previous_pen = nullptr;
  g_drawing.fill_brush = nullptr;
  if (dc == g_image_target_dc) ReleaseImageTargetDc();
}

void FillBox(int x, int y, int width, int height, ColorRef color) {
  if (!g_drawing.dc) return;
  if (width == 1 && height == 1) {
    SetPixelV(g_drawing.dc, x, y, color);
    return;
  }
  RECT box{x, y, x + width, y + height};
  if (color == g_drawing.front) {
    FillRect(g_drawing.dc, &box, g_drawing.fill_brush);
    return;
  }
  OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(color));
  if (brush) FillRect(g_drawing.dc, &box, brush.get());
}

void WritePixel(int x, int y, ColorRef color) {
  if (g_drawing.dc) SetPixelV(g_drawing.dc, x, y, color);
}

ColorRef ReadPixel(int x, int y) {
  if (!g_drawing.dc) return kInvalidColor;
  return GetPixel(g_drawing.dc, x, y);
}

void SetTextPosition(int x, int y) {
  if (g_drawing.dc) MoveToEx(g_drawing.dc, x, y, nullptr);
}

void DrawString(std::string_view text) {
  if (!g_drawing.dc || text.empty()) return;
  TextOutA(g_drawing.dc, 0, 0, text.data(), static_cast<int>(text.size()));
}

namespace {

// A character as UTF-16: one unit, or a surrogate pair.
std::wstring Utf16Of(char32_t character) {
  if (character < 0x10000) return std::wstring(1, static_cast<wchar_t>(character));
  const char32_t offset = character - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (offset >> 10)), static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

}  // namespace

void DrawCharacter(char32_t character) {
  if (!g_drawing.dc) return;
  const std::wstring text = Utf16Of(character);
  TextOutW(g_drawing.dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
}

bool FontHasCharacter(char32_t character) {
  if (!g_drawing.dc) return false;
  const std::wstring text = Utf16Of(character);
  // GetGlyphIndicesW reads single UTF-16 units; a surrogate pair has no glyph there.
  if (text.size() != 1) return false;
  WORD index = 0;
  return GetGlyphIndicesW(g_drawing.dc, text.c_str(), 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
         index != 0xFFFF;
}

int MeasureString(std::string_view text) {
  if (!g_drawing.dc || text.empty()) return 0;
  SIZE size{};
  if (!GetTextExtentPoint32A(g_drawing.dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

void UseFont(HFONT font) {
  if (!g_drawing.dc || !font) return;
  SelectObject(g_drawing.dc, font);
  g_drawing.font = font;
}

void DrawImageScaled(ImageHandle handle, int x, int y, int width, int height) {
  if (!g_drawing.dc || !handle) return;
  HDC dc = g_drawing.dc;
  if (HeldAsIcon(handle)) {
    DrawIconEx(dc, x, y, static_cast<HICON>(handle), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  OwnedDc source(CreateCompatibleDC(dc));
  if (!source) return;
  BITMAP info{};
  GetObjectA(handle, sizeof info, &info);
  const int dest_width = (width != 0 && height != 0) ? width : info.bmWidth;
  const int dest_height = (width != 0 && height != 0) ? height : info.bmHeight;
  ScopedSelection selection(source.get(), handle);
  if (dest_width == info.bmWidth && dest_height == info.bmHeight) {
    BitBlt(dc, x, y, dest_width, dest_height, source.get(), 0, 0, SRCCOPY);
  } else {
    // HALFTONE averages the source pixels that fall on each destination pixel.
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, x, y, dest_width, dest_height, source.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
}

HFONT NewFont(int slot, const char* face, int points) {
  if (slot >= static_cast<int>(g_fonts.size())) g_fonts.resize(slot + kFontSlotGrowth, nullptr);
  if (g_fonts[slot]) {
    DeleteObject(g_fonts[slot]);
    g_fonts[slot] = nullptr;
  }
  int dpi = 96;  // used only when there is no display to ask
  if (OwnedDc display = MakeDisplayDc()) dpi = GetDeviceCaps(display.get(), LOGPIXELSY);
  // A negative height asks for the em height in pixels rather than the cell height.
  const int height = -MulDiv(points, dpi, 72);
  g_fonts[slot] = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  return g_fonts[slot];
}

HFONT FontHandle(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_fonts.size())) return nullptr;
  return g_fonts[slot];
}

void ReleaseAllFonts() {
  for (HFONT& font : g_fonts) {
    if (font) DeleteObject(font);
    font = nullptr;
  }
}

bool ReadImageRows(int slot, int y0, int rows, std::vector<ColorRef>& out) {
  if (!HasImage(slot)) return false;
  const ImageSlot& record = g_images[slot];
  const int width = std::max<int>(record.width, 0);
  const int height = record.height;
  if (y0 < 0 || rows < 0 || y0 + rows > height) return false;
  const size_t count = static_cast<size_t>(width) * rows;
  if (rows == 0 || width == 0) {
    out.assign(count, kInvalidColor);
    return true;
  }
  // An icon is read as it shows: drawn at its own size on a white picture.
  OwnedGdiObject<HBITMAP> drawn_icon;
  if (record.icon) drawn_icon = IconDrawnOnWhite(static_cast<HICON>(record.handle), width, height);
  const HBITMAP bitmap = record.icon ? drawn_icon.get() : static_cast<HBITMAP>(record.handle);
  if (!bitmap) {
    out.assign(count, kInvalidColor);
    return true;
  }
  // The rows land in `out` itself, whose storage the caller keeps from band to band.
  out.resize(count);
  BITMAPINFO header = RowsHeader(width, height);
  // Scan lines count from the bottom: top-down rows y0..y0+rows-1 are lines
  // height-y0-rows .. height-y0-1, delivered bottom line first.
  const int got = GetDIBits(RowsDc(), bitmap, height - y0 - rows, rows, out.data(), &header, DIB_RGB_COLORS);
  if (got != rows) {
    out.assign(count, kInvalidColor);
    return true;
  }
  // Turn the lines top first and each pixel from blue-first to COLORREF, in place.
  for (int top = 0, bottom = rows - 1; top <= bottom; ++top, --bottom) {
    SwapLinesToColors(&out[static_cast<size_t>(top) * width], &out[static_cast<size_t>(bottom) * width], width);
  }
  return true;
}

bool WriteImageRows(int slot, int y0, int rows, const std::vector<ColorRef>& pixels) {
  if (!HasImage(slot)) return false;
  const ImageSlot& record = g_images[slot];
  if (record.icon) return false;
  const int width = std::max<int>(record.width, 0);
  const int height = record.height;
  if (y0 < 0 || rows < 0 || y0 + rows > height) return false;
  if (pixels.size() < static_cast<size_t>(width) * rows) return false;
  std::vector<std::uint32_t>& dib = g_rows_scratch;
  dib.resize(static_cast<size_t>(width) * rows);
  for (int r = 0; r < rows; ++r) {
    const ColorRef* src = &pixels[static_cast<size_t>(r) * width];
    std::uint32_t* dst = &dib[static_cast<size_t>(rows - 1 - r) * width];
    for (int x = 0; x < width; ++x) dst[x] = ColorToDib(src[x]);
  }
  return SetBitmapRows(static_cast<HBITMAP>(record.handle), width, height, y0, rows, dib.data());
}

bool SetBitmapRows(HBITMAP bitmap, int width, int height, int y0, int rows, const std::uint32_t* dib) {
  BITMAPINFO header = RowsHeader(width, height);
  // Scan lines count from the bottom: top-down rows y0..y0+rows-1 are lines
  // height-y0-rows .. height-y0-1.
  return SetDIBits(RowsDc(), bitmap, height - y0 - rows, rows, dib, &header, DIB_RGB_COLORS) == rows;
}
