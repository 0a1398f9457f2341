/*
 * Makes, compares, captures and stores the pictures of the tests, each pixel held as a 0x00RRGGBB
 * word, top row first. The writers take a picture apart row by row into the byte order of BMP, PNG
 * or JPEG, while the screen capture and the PPM reader turn foreign bytes back into such words.
 * Compare records how two pictures differ and Describe puts that record into words. Failures are
 * told by the return value: false from a writer, a default-constructed picture from a reader or
 * capture.
 */
#include "pictures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "imaging/file_handle.h"

namespace e2e {

namespace {

FileHandle OpenForWriting(const std::string& path) { return FileHandle(std::fopen(path.c_str(), "wb")); }

// Appends the low `bytes` bytes, lowest first: 2835 (0x0B13) in 4 bytes becomes 13 0B 00 00. With
// 3 bytes, a 0x00RRGGBB pixel comes out as blue, green, red.
void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Owns a screen-compatible copy target: a 32-bit top-down DIB section in a memory DC.
class CaptureTarget {
 public:
  CaptureTarget(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    // GDI allocates the pixel memory and sets bits_ to it. The memory belongs to the bitmap, so
    // bits() must not be used after this object is gone.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_ != nullptr) previous_ = SelectObject(dc_, bitmap_);
  }
  // A bitmap cannot be deleted while a DC has it selected, so the previous one goes back in first.
  ~CaptureTarget() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  CaptureTarget(const CaptureTarget&) = delete;
  CaptureTarget& operator=(const CaptureTarget&) = delete;

  HDC dc() const { return dc_; }
  const std::uint32_t* bits() const { return static_cast<const std::uint32_t*>(bits_); }
  bool valid() const { return bitmap_ != nullptr; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// The manager must stay the first member: libjpeg hands back only a pointer to it, which
// JpegErrorExit casts to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// leads back to the setjmp in WriteJpeg instead.
[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

// Calls colorAt once per pixel, left to right and top to bottom.
Pixels Pixels::Generate(int w, int h, const std::function<Rgb(int x, int y)>& colorAt) {
  Pixels picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.at(x, y) = colorAt(x, y);
  return picture;
}

// Right and bottom are exclusive: {10, 20, 14, 23} gives 4 x 3 pixels starting at (10, 20).
// Nothing is clipped here, so the rectangle must lie inside the picture.
Pixels Pixels::Crop(const RECT& rect) const {
  Pixels part(rect.right - rect.left, rect.bottom - rect.top);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.at(x, y) = at(rect.left + x, rect.top + y);
  return part;
}

// A sum equal to the threshold still turns black: at 300, a sum of 300 gives 0 and 301 gives
// 0xFFFFFF.
Pixels Thresholded(const Pixels& picture, int threshold) {
  Pixels result(picture.width, picture.height);
  for (size_t i = 0; i < picture.data.size(); ++i)
    result.data[i] = ComponentSum(picture.data[i]) <= threshold ? 0 : 0xFFFFFF;
  return result;
}

Difference Compare(const Pixels& expected, const Pixels& actual) {
  Difference difference;
  if (expected.width != actual.width || expected.height != actual.height) {
    // One more than the expected picture has pixels, a count no pixel comparison can reach.
    // `first` keeps its default, which Describe recognises by a negative x.
    difference.count = expected.data.size() + 1;
    return difference;
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) == actual.at(x, y)) continue;
      if (difference.count++ == 0) {
        difference.first = POINT{x, y};
        difference.expected = expected.at(x, y);
        difference.actual = actual.at(x, y);
      }
    }
  }
  return difference;
}

// The coordinates print in decimal and both colours in hex without leading zeros, as std::hex
// stays set: "expected 0xffffff, seen 0xff".
std::string Describe(const Difference& difference) {
  std::ostringstream text;
  if (difference.count == 0) return "no difference";
  if (difference.first.x < 0) return "the sizes differ";
  text << difference.count << " pixels differ, the first at (" << difference.first.x << ", " << difference.first.y
       << "): expected 0x" << std::hex << difference.expected << ", seen 0x" << difference.actual;
  return text.str();
}

Pixels CaptureScreen(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  Pixels shot(width, height);
  if (width <= 0 || height <= 0) return shot;
  CaptureTarget target(width, height);
  if (!target.valid()) return Pixels();
  const ScreenDc screen;
  BitBlt(target.dc(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY);
  // GDI may batch drawing calls; the copy must be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  // A 32-bit DIB stores blue, green, red, unused: read as a little-endian
  // word that is 0x00RRGGBB already.
  for (size_t i = 0; i < shot.data.size(); ++i) shot.data[i] = target.bits()[i] & 0xFFFFFF;
  return shot;
}

bool WriteBmp(const Pixels& picture, const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(picture.height);
  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  // The pixels follow 14 bytes of file header and 40 of info header. A 5 x 2 picture makes a file
  // of 54 + 32 = 86 bytes.
  PutLittleEndian(out, 54 + imageBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(picture.width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, BI_RGB, 4);
  PutLittleEndian(out, imageBytes, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  for (int y = picture.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < picture.width; ++x) PutLittleEndian(out, picture.at(x, y), 3);  // blue, green, red
    // Fills the row up to rowBytes with zeros; without this, later rows would be read shifted.
    out.resize(rowStart + rowBytes, 0);
  }
  FileHandle file = OpenForWriting(path);
  return file && std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

bool WritePng(const Pixels& picture, const std::string& path) {
  FileHandle file = OpenForWriting(path);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Allocated before setjmp: nothing with a destructor lives across the jump.
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  // A libpng error in any call below jumps back here with a nonzero result, so this one branch
  // cleans up for all of them.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = picture.at(x, y);
      // PNG wants red first, and each cast keeps the low 8 bits: 0x123456 is stored as 12, 34, 56.
      row[x * 3] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// JPEG is lossy, so pixels read back need not equal those of `picture`.
bool WriteJpeg(const Pixels& picture, const std::string& path, int quality) {
  FileHandle file = OpenForWriting(path);
  if (!file) return false;
  // Allocated before setjmp: nothing with a destructor lives across the jump.
  std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * 3);
  jpeg_compress_struct info{};
  JpegError error{};
  // The error manager and the jump target must be in place before jpeg_create_compress, which can
  // already report an error. The zeroed `info` lets jpeg_destroy_compress run even then.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so that is set before; the quality comes after, or
  // the defaults would replace it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = picture.at(x, y);
      row[x * 3] = static_cast<JSAMPLE>(c >> 16);
      row[x * 3 + 1] = static_cast<JSAMPLE>(c >> 8);
      row[x * 3 + 2] = static_cast<JSAMPLE>(c);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

Pixels ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Exactly one byte is skipped: skipping all whitespace would also swallow first samples with
  // values such as 10 or 32.
  in.get();  // the one whitespace byte before the samples
  if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return Pixels();
  Pixels picture(width, height);
  std::vector<unsigned char> samples(static_cast<size_t>(width) * height * 3);
  // Too few samples give an empty picture, not a partly filled one; bytes after the last sample
  // are ignored.
  if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()))) return Pixels();
  for (size_t i = 0; i < picture.data.size(); ++i)
    picture.data[i] = MakeRgb(samples[i * 3], samples[i * 3 + 1], samples[i * 3 + 2]);
  return picture;
}

}  // namespace e2e
