// Wine's rule for a bi-level glyph (GetGlyphOutline with GGO_BITMAP as its
// text output uses it), step by step, so the cell matches the Windows build.
#include "engine/bilevel_glyph_linux.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include FT_TRUETYPE_TAGS_H

namespace {

// Big-endian reads that fail past the end instead of reading beyond it.
class TableReader {
 public:
  explicit TableReader(std::vector<FT_Byte> bytes) : bytes_(std::move(bytes)) {}
  std::optional<unsigned> Byte(std::size_t at) const {
    if (at >= bytes_.size()) return std::nullopt;
    return bytes_[at];
  }
  std::size_t Size() const { return bytes_.size(); }
  std::optional<unsigned> Word(std::size_t at) const {
    if (at + 2 > bytes_.size()) return std::nullopt;
    return static_cast<unsigned>(bytes_[at] << 8 | bytes_[at + 1]);
  }

 private:
  std::vector<FT_Byte> bytes_;
};

std::optional<TableReader> LoadTable(const FreetypeFunctions& ft, FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (ft.FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return std::nullopt;
  std::vector<FT_Byte> bytes(length);
  if (ft.FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) != 0) return std::nullopt;
  return TableReader(std::move(bytes));
}

// A VDMX table can fix the ascent and descent of a pixel size. Wine reads the
// first ratio record with a non-zero character set that covers a 1:1 device
// (or all devices), then the record of exactly this size in its group.
std::optional<CellTextMetrics> VdmxMetrics(const FreetypeFunctions& ft, FT_Face face) {
  const std::optional<TableReader> vdmx = LoadTable(ft, face, TTAG_VDMX);
  if (!vdmx) return std::nullopt;
  const std::optional<unsigned> ratios = vdmx->Word(4);
  if (!ratios) return std::nullopt;
  std::optional<unsigned> group;
  for (unsigned i = 0; i < *ratios && !group; ++i) {
    const std::size_t at = 6 + 4 * i;
    const auto charset = vdmx->Byte(at), x = vdmx->Byte(at + 1), y_start = vdmx->Byte(at + 2), y_end = vdmx->Byte(at + 3);
    if (!charset || !x || !y_start || !y_end) return std::nullopt;
    if (*charset == 0) continue;
    const bool any_device = *x == 0 && *y_start == 0 && *y_end == 0;
    const bool square_device = *x == 1 && *y_start <= 1 && *y_end >= 1;
    if (any_device || square_device) {
      group = vdmx->Word(6 + 4 * *ratios + 2 * i);
      if (!group) return std::nullopt;
    }
  }
  if (!group) return std::nullopt;
  const auto records = vdmx->Word(*group), first = vdmx->Byte(*group + 2), last = vdmx->Byte(*group + 3);
  if (!records || !first || !last) return std::nullopt;
  // Wine reads the group's records whole, or not at all.
  if (*group + 4 + 6 * std::size_t{*records} > vdmx->Size()) return std::nullopt;
  if (kGlyphPixelSize < static_cast<int>(*first) || kGlyphPixelSize > static_cast<int>(*last)) return std::nullopt;
  for (unsigned i = 0; i < *records; ++i) {
    const std::size_t at = *group + 4 + 6 * i;
    const int size = static_cast<int>(*vdmx->Word(at));
    if (size > kGlyphPixelSize) return std::nullopt;
    if (size < kGlyphPixelSize) continue;
    const auto y_max = static_cast<std::int16_t>(*vdmx->Word(at + 2));
    const auto y_min = static_cast<std::int16_t>(*vdmx->Word(at + 4));
    // Wine takes a zero top as "no entry" and scales instead.
    if (y_max == 0) return std::nullopt;
    return CellTextMetrics{y_max, -static_cast<long>(y_min)};
  }
  return std::nullopt;
}

}  // namespace

CellTextMetrics TextMetricsOf(const FreetypeFunctions& ft, FT_Face face) {
  if (std::optional<CellTextMetrics> fixed = VdmxMetrics(ft, face)) return *fixed;
  const auto* os2 = static_cast<const TT_OS2*>(ft.FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(ft.FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // Some fonts store a negative descent in the unsigned field; Wine takes its size.
  const long win_descent = std::abs(static_cast<std::int16_t>(os2->usWinDescent));
  long ascent = os2->usWinAscent;
  long descent = win_descent;
  if (ascent + descent == 0) {
    ascent = hhea->Ascender;
    descent = -hhea->Descender;
  }
  const FT_Long em_scale = ft.FT_MulDiv(kGlyphPixelSize, 1 << 16, face->units_per_EM);
  return {ft.FT_MulFix(ascent, em_scale), ft.FT_MulFix(descent, em_scale)};
}

bool DrawCharacterInCell(const FreetypeFunctions& ft, FT_Face face, const CellTextMetrics& metrics, char32_t ch,
                         CellMask& mask) {
  mask.fill(0);
  const FT_UInt index = ft.FT_Get_Char_Index(face, ch);
  // Hinted for a one-bit target; Wine retries unhinted when hinting fails.
  FT_Int32 flags = FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_TARGET_MONO;
  if (ft.FT_Load_Glyph(face, index, flags) != 0) {
    flags |= FT_LOAD_NO_HINTING;
    if (ft.FT_Load_Glyph(face, index, flags) != 0) return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  // The box is clipped to the text metrics, then widened to whole pixels.
  const FT_Glyph_Metrics& m = slot->metrics;
  const FT_Pos top = std::min<FT_Pos>(m.horiBearingY, metrics.ascent * 64);
  const FT_Pos bottom = std::max<FT_Pos>(m.horiBearingY - m.height, -metrics.descent * 64);
  const FT_Pos x_min = m.horiBearingX & -64;
  const FT_Pos x_max = (m.horiBearingX + m.width + 63) & -64;
  const FT_Pos y_max = (top + 63) & -64;
  const FT_Pos y_min = bottom & -64;
  const long width = (x_max - x_min) / 64;
  const long height = (y_max - y_min) / 64;
  // An empty box (a space) draws nothing.
  if (width <= 0 || height <= 0) return true;
  // Far beyond any glyph of a 13-pixel face: only a damaged font asks for it.
  constexpr long kLargestBox = 1024;
  if (width > kLargestBox || height > kLargestBox) return false;
  const long pitch = (width + 31) / 32 * 4;
  std::vector<unsigned char> bits(static_cast<std::size_t>(pitch * height), 0);

  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Bitmap target;
    ft.FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(height);
    target.pitch = static_cast<int>(pitch);
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    target.buffer = bits.data();
    ft.FT_Outline_Translate(&slot->outline, -x_min, -y_min);
    if (ft.FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) != 0) return false;
  } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
    // An embedded bitmap: its rows are taken as they are, cut to the box.
    const FT_Bitmap& source = slot->bitmap;
    if (source.pitch < 0) return false;
    const long row_bytes = std::min<long>(pitch, (source.width + 7) / 8);
    const long rows = std::min<long>(height, source.rows);
    for (long y = 0; y < rows; ++y) {
      std::copy_n(source.buffer + y * source.pitch, row_bytes, bits.data() + y * pitch);
    }
  } else {
    return false;
  }

  // The box's top left sits at the glyph origin: the cell's left edge, the
  // baseline `ascent` rows below its top.
  const long left = x_min / 64;
  const long upper = metrics.ascent - y_max / 64;
  for (long y = 0; y < height; ++y) {
    const long cell_y = upper + y;
    if (cell_y < 0 || cell_y >= CELL_HEIGHT) continue;
    for (long x = 0; x < width; ++x) {
      const long cell_x = left + x;
      if (cell_x < 0 || cell_x >= CELL_WIDTH) continue;
      if (bits[y * pitch + x / 8] & (0x80 >> (x % 8))) mask[cell_y * CELL_WIDTH + cell_x] = 1;
    }
  }
  return true;
}
