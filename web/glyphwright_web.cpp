// The browser page's way into the engine. A PNG or JPEG file's bytes are
// decoded here by the console program's decoders, at the reduced size its
// pipeline asks for; the pixels of other formats come decoded by the browser.
// Either is previewed, converted and written through the same pipeline and
// writers as the console program.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/art_conversion.h"
#include "engine/black_white.h"
#include "engine/builtin_glyph_table_linux.h"
#include "engine/frame_conversion.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"
#include "engine/resampling.h"
#include "imaging/color.h"
#include "imaging/decode_reduction.h"
#include "imaging/held_picture_source.h"
#include "imaging/picture_source.h"
#include "imaging/pixel_buffer.h"
#include "output/animated_page.h"
#include "output/art_formats.h"
#include "output/asciicast.h"
#include "output/frame_difference.h"
#include "web/picture_file_web.h"

using emscripten::val;

namespace {

constexpr char kUnreadableFile[] =
    "This file is damaged, or its picture is larger than Glyphwright converts (32767 a side, 2^27 pixels in all).";

// The picture of the page, its preview and its last art.
struct Session {
  std::vector<std::uint8_t> incoming;  // a file's bytes or the browser's RGBA pixels on their way in
  std::vector<std::uint8_t> file;      // the PNG or JPEG file held; empty when the browser decoded the picture
  std::optional<DecodedFile> picture;  // its pixels, at the size the last step asked for
  PictureSize preview_size;
  std::vector<ColorRef> preview;  // the picture fitted into the preview box
  std::vector<ColorRef> preview_shown;
  std::optional<PictureArt> art;
  struct Symbols {
    SymbolGlyphs glyphs;
    std::unique_ptr<GlyphMatcher> matcher;
  };
  std::map<std::string, Symbols> symbols;  // by expression, made when first asked for
  const GlyphList* art_glyphs = nullptr;   // the glyphs `art` is drawn with
  // The frames of a moving picture or the camera: each frame is held as the
  // picture, converted with the options the conversion was made for.
  std::optional<FrameConversion> frames;
  const Symbols* frame_symbols = nullptr;
};

Session& TheSession() {
  static Session session;
  return session;
}

// A picture of width x height fitted into box_width x box_height (never
// enlarged), as the preview shows it.
PictureSize PreviewSizeOf(std::uint32_t width, std::uint32_t height, int box_width, int box_height) {
  const double scale = std::min({1.0, static_cast<double>(box_width) / width, static_cast<double>(box_height) / height});
  return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

// The held picture decoded for this conversion as the console program decodes
// it: at the divisor its pipeline asks of a decoder that scales (a picture
// the browser decoded is held at full size only). Tells the conversion the
// full size, as such a decoder does. `decoded`: whether it was decoded anew.
bool HoldFor(PictureConversion& conversion, std::string& error, bool* decoded = nullptr) {
  Session& session = TheSession();
  if (!session.picture) {
    error = "no picture yet";
    return false;
  }
  const DecodeReduction reduction = conversion.Reduction();
  const unsigned divisor = reduction ? reduction(session.picture->width, session.picture->height) : 1;
  if (session.file.empty() || !session.picture->scales || session.picture->divisor == divisor) return true;
  if (decoded) *decoded = true;
  session.picture.reset();  // its memory first
  session.picture = DecodePictureFile(session.file, [divisor](std::uint32_t, std::uint32_t) { return divisor; });
  if (!session.picture) {
    session.file.clear();
    error = kUnreadableFile;
    return false;
  }
  return true;
}

// The glyphs and matcher of a symbol set (as --symbols names it); nothing,
// with `error` set, for a set the engine cannot make.
const Session::Symbols* SymbolsFor(const std::string& expression, std::string& error) {
  auto found = TheSession().symbols.find(expression);
  if (found != TheSession().symbols.end()) return &found->second;
  SymbolSet set;
  error = ReadSymbolSet(expression, set);
  Session::Symbols made;
  if (error.empty()) error = BuildSymbolGlyphs(set, MissingGlyphs::kLeaveOut, TheGlyphMaskTable(), made.glyphs);
  if (!error.empty()) return nullptr;
  made.matcher = std::make_unique<GlyphMatcher>(made.glyphs.list.masks, made.glyphs.candidates);
  return &TheSession().symbols.emplace(expression, std::move(made)).first->second;
}

PictureSettings SettingsOf(const val& options) {
  PictureSettings settings;
  settings.threshold = options["threshold"].as<int>();
  settings.automatic_threshold = options["automatic"].as<bool>();
  settings.invert = options["invert"].as<bool>();
  settings.size.columns = options["columns"].as<int>();
  settings.size.rows = options["rows"].as<int>();
  return settings;
}

ColorMode ColorModeNamed(const std::string& name) {
  if (name == "16") return ColorMode::k16;
  if (name == "256") return ColorMode::k256;
  if (name == "truecolor") return ColorMode::kTrueColor;
  return ColorMode::kNone;
}

ArtColors ColorsOf(const val& options) {
  return {ColorModeNamed(options["color"].as<std::string>()),
          options["colorCells"].as<std::string>() == "fg" ? ColorCells::kForeground
                                                          : ColorCells::kForegroundBackground};
}

// {bytes}: a copy the page owns, as a view into memory ends with the next allocation.
val BytesOf(const std::string& bytes) {
  const val view(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
  val result = val::object();
  result.set("bytes", val::global("Uint8Array").new_(view));
  return result;
}

// {width, height, threshold} of the art just made.
val ArtMade() {
  const PictureArt& art = *TheSession().art;
  val result = val::object();
  result.set("width", art.width());
  result.set("height", art.height());
  result.set("threshold", art.threshold());
  return result;
}

val Failure(const std::string& error) {
  val result = val::object();
  result.set("error", error);
  return result;
}

// --- Functions the page calls ------------------------------------------------

void Start() {
  CopyBuiltInGlyphTable(TheGlyphMaskTable());
  RegisterFileDecoders();
}

// A new picture in place of the one held.
void HoldPicture(std::vector<std::uint8_t> file, DecodedFile picture) {
  Session& session = TheSession();
  session.file = std::move(file);
  session.picture.reset();
  session.picture = std::move(picture);
  session.preview.clear();
  session.art.reset();
}

// Room for a PNG or JPEG file of `size` bytes; the page copies them to the
// address returned, then calls TakeFile.
std::uintptr_t FileBuffer(std::size_t size) {
  Session& session = TheSession();
  session.incoming.assign(size, 0);
  return reinterpret_cast<std::uintptr_t>(session.incoming.data());
}

// Decodes the file come in, as small as both the preview in a box of
// box_width x box_height and a conversion with these options allow:
// {width, height} at full size, or {error}, the picture held before staying.
val TakeFile(int box_width, int box_height, val options) {
  Session& session = TheSession();
  std::vector<std::uint8_t> file = std::exchange(session.incoming, {});
  PictureConversion conversion(SettingsOf(options));
  const DecodeReduction for_conversion = conversion.Reduction();
  std::optional<DecodedFile> picture =
      DecodePictureFile(file, [&](std::uint32_t width, std::uint32_t height) {
        const PictureSize preview = PreviewSizeOf(width, height, box_width, box_height);
        const unsigned divisor = LargestDivisorKeeping(width, height, preview.width, preview.height);
        return for_conversion ? std::min(divisor, for_conversion(width, height)) : divisor;
      });
  if (!picture) return Failure(kUnreadableFile);
  val result = val::object();
  result.set("width", picture->width);
  result.set("height", picture->height);
  HoldPicture(std::move(file), std::move(*picture));
  return result;
}

// Room for a picture of width x height RGBA pixels the browser decoded; the
// page copies them to the address returned, then calls TakePicture.
std::uintptr_t PictureBuffer(int width, int height) {
  Session& session = TheSession();
  session.incoming.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return reinterpret_cast<std::uintptr_t>(session.incoming.data());
}

// The RGBA pixels come in as blue, green, red rows; a partly transparent
// pixel is shown over white, as the console program's image library reads
// such formats. Nothing when memory for them cannot be had.
std::optional<PixelBuffer> IncomingPixels(int width, int height) {
  const std::vector<std::uint8_t> rgba = std::exchange(TheSession().incoming, {});
  std::optional<PixelBuffer> pixels = PixelBuffer::Allocate(width, height);
  if (!pixels) return std::nullopt;
  const std::uint8_t* source = rgba.data();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* target = pixels->data() + static_cast<std::size_t>(y) * pixels->stride();
    for (int x = 0; x < width; ++x, source += 4, target += 3) {
      const unsigned alpha = source[3];
      target[0] = OnWhite(source[2], alpha);
      target[1] = OnWhite(source[1], alpha);
      target[2] = OnWhite(source[0], alpha);
    }
  }
  return pixels;
}

// The RGBA pixels come in become the picture held. False when memory for it
// cannot be had.
bool TakePicture(int width, int height) {
  std::optional<PixelBuffer> pixels = IncomingPixels(width, height);
  if (!pixels) return false;
  HoldPicture({}, DecodedFile{pixels->width(), pixels->height(), false, 1, std::move(*pixels)});
  return true;
}

// The picture fitted into box_width x box_height, as the preview shows it;
// resampled once for a box, from the pixels held at whatever size.
val PreviewSize(int box_width, int box_height) {
  Session& session = TheSession();
  if (!session.picture) return Failure("no picture yet");
  const DecodedFile& picture = *session.picture;
  const PictureSize size = PreviewSizeOf(picture.width, picture.height, box_width, box_height);
  if (!(size == session.preview_size) || session.preview.empty()) {
    const PixelBuffer& pixels = picture.pixels;
    StreamingResampler resampler(static_cast<int>(pixels.width()), static_cast<int>(pixels.height()), size.width,
                                 size.height);
    resampler.TakeBgrRows(0, static_cast<int>(pixels.height()), pixels.data(), pixels.stride());
    session.preview = resampler.Finish();
    session.preview_size = size;
  }
  val result = val::object();
  result.set("width", size.width);
  result.set("height", size.height);
  return result;
}

// The preview in black and white by the ink rule, as RGBA bytes.
val PreviewPixels(int threshold, bool invert) {
  Session& session = TheSession();
  session.preview_shown = session.preview;
  ThresholdPixels(session.preview_shown, {threshold, invert});
  for (ColorRef& pixel : session.preview_shown) pixel |= 0xFF000000u;  // opaque
  return val(emscripten::typed_memory_view(session.preview_shown.size() * 4,
                                           reinterpret_cast<const std::uint8_t*>(session.preview_shown.data())));
}

// Decodes the picture as a conversion with these options needs it, unless it
// is held so already: the page times the decoding apart from the conversion.
val DecodeFor(val options) {
  PictureConversion conversion(SettingsOf(options));
  std::string error;
  bool decoded = false;
  if (!HoldFor(conversion, error, &decoded)) return Failure(error);
  val result = val::object();
  result.set("decoded", decoded);
  return result;
}

// Converts the picture held as a still.
val Convert(val options) {
  Session& session = TheSession();
  session.art.reset();
  std::string error;
  const Session::Symbols* symbols = SymbolsFor(options["symbols"].as<std::string>(), error);
  if (!symbols) return Failure(error);
  PictureConversion conversion(SettingsOf(options));
  if (!HoldFor(conversion, error)) return Failure(error);
  HeldPictureSource source(session.picture->pixels);
  session.art = ConvertPictureArt(source, conversion, ColorsOf(options), *symbols->matcher, symbols->glyphs.list, error);
  if (!session.art) return Failure(error);
  session.art_glyphs = &symbols->glyphs.list;
  return ArtMade();
}

// Converts the picture held as a frame of a moving picture. `fresh`: the
// first frame, or the options changed since the last one, so that the
// conversion starts again (the automatic threshold is the first frame's).
val ConvertFrame(val options, bool fresh) {
  Session& session = TheSession();
  session.art.reset();
  if (!session.picture) return Failure("no picture yet");
  std::string error;
  const Session::Symbols* symbols = SymbolsFor(options["symbols"].as<std::string>(), error);
  if (!symbols) return Failure(error);
  if (fresh || !session.frames || session.frame_symbols != symbols) {
    session.frames.emplace(SettingsOf(options), ColorsOf(options), *symbols->matcher, symbols->glyphs.list);
    session.frame_symbols = symbols;
  }
  session.art = session.frames->Convert(session.picture->pixels, error);
  if (!session.art) return Failure(error);
  session.art_glyphs = &symbols->glyphs.list;
  return ArtMade();
}

// --- An animation's downloads --------------------------------------------------
// Its frames converted again from the first, apart from what the page shows,
// into the asciicast recording and the animated page at once, as the
// console program writes them for the same frames.
struct AnimationRecording {
  std::optional<FrameConversion> conversion;
  const Session::Symbols* symbols = nullptr;
  FrameStyle style;
  std::string title;
  bool inverted = false;
  std::optional<ColoredArt> shown;  // the last frame, for the next one's difference
  double time = 0;                  // the next frame's, in seconds from the first
  std::string cast;
  std::string page;
};

std::optional<AnimationRecording>& TheRecording() {
  static std::optional<AnimationRecording> recording;
  return recording;
}

// Starts a recording with these options; {error} when the symbols cannot be made.
val BeginAnimation(val options, std::string title) {
  AnimationRecording& recording = TheRecording().emplace();
  std::string error;
  recording.symbols = SymbolsFor(options["symbols"].as<std::string>(), error);
  if (!recording.symbols) return Failure(error);
  const ArtColors colors = ColorsOf(options);
  recording.conversion.emplace(SettingsOf(options), colors, *recording.symbols->matcher,
                               recording.symbols->glyphs.list);
  recording.style = FrameStyle{colors.mode, TextEncoding::kUtf8, recording.symbols->glyphs.list.characters};
  recording.title = std::move(title);
  recording.inverted = options["invert"].as<bool>();
  recording.page = AnimatedPageStart(recording.title, recording.inverted);
  return val::object();
}

// The frame come in (as for TakePicture), shown `duration` seconds.
val AddAnimationFrame(int width, int height, double duration) {
  if (!TheRecording() || !TheRecording()->conversion) return Failure("no animation is being recorded");
  AnimationRecording& recording = *TheRecording();
  std::optional<PixelBuffer> pixels = IncomingPixels(width, height);
  if (!pixels) return Failure("There is not enough memory for this frame.");
  std::string error;
  const std::optional<PictureArt> art = recording.conversion->Convert(*pixels, error);
  if (!art) return Failure(error);
  ColoredArt cells = CellsOfArt(*art);
  if (!recording.shown) recording.cast = AsciicastHeader(cells.cells_per_row, cells.rows, recording.title);
  const std::string data = FrameDifference(recording.shown ? &*recording.shown : nullptr, cells, recording.style);
  if (!data.empty()) recording.cast += AsciicastEvent(recording.time, data);
  recording.shown = std::move(cells);
  recording.page += AnimatedPageFrame(ArtPreMarkup(*art, recording.symbols->glyphs.list), duration);
  recording.time += duration;
  return val::object();
}

// The recording's bytes: format "cast" or "html" (the animated page, which
// plays `loops` times, 0 for ever).
val AnimationBytes(std::string format, int loops) {
  if (!TheRecording() || !TheRecording()->shown) return Failure("no frame recorded");
  const AnimationRecording& recording = *TheRecording();
  return BytesOf(format == "cast" ? recording.cast : recording.page + AnimatedPageEnd(loops));
}

// The last art as a file's bytes: format "text", "html" or "png".
val Format(val options) {
  Session& session = TheSession();
  if (!session.art) return Failure("nothing converted yet");
  ArtFormat format;
  const std::string name = options["format"].as<std::string>();
  format.format = name == "html" ? OutputFormat::kHtml : name == "png" ? OutputFormat::kPng : OutputFormat::kText;
  format.encoding = options["encoding"].as<std::string>() == "cp1252" ? TextEncoding::kCp1252 : TextEncoding::kUtf8;
  // Entries from 256 on are characters code page 1252 has no code for.
  if (format.format == OutputFormat::kText && format.encoding == TextEncoding::kCp1252 &&
      session.art_glyphs->size() > kGlyphCodes) {
    return Failure("code page 1252 has no codes for these symbols: choose UTF-8");
  }
  format.newline = options["newline"].as<std::string>() == "crlf" ? Newline::kCrLf : Newline::kLf;
  format.inverted = options["invert"].as<bool>();
  std::string error;
  const std::optional<ArtBytes> bytes =
      FormatPictureArt(*session.art, format, *session.art_glyphs, options["title"].as<std::string>(), error);
  if (!bytes) return Failure(error);
  return BytesOf(bytes->bytes);
}

// The symbol sets the engine offers, in its order: [{name, description}],
// each name an expression as --symbols takes it.
val CharacterSets() {
  val sets = val::array();
  for (const OfferedSymbolSet& offered : kOfferedSymbolSets) {
    val set = val::object();
    set.set("name", std::string(offered.expression));
    set.set("description", std::string(offered.description));
    sets.call<void>("push", set);
  }
  return sets;
}

}  // namespace

EMSCRIPTEN_BINDINGS(glyphwright) {
  emscripten::function("start", &Start);
  emscripten::function("fileBuffer", &FileBuffer);
  emscripten::function("takeFile", &TakeFile);
  emscripten::function("pictureBuffer", &PictureBuffer);
  emscripten::function("takePicture", &TakePicture);
  emscripten::function("previewSize", &PreviewSize);
  emscripten::function("previewPixels", &PreviewPixels);
  emscripten::function("decodeFor", &DecodeFor);
  emscripten::function("convert", &Convert);
  emscripten::function("convertFrame", &ConvertFrame);
  emscripten::function("format", &Format);
  emscripten::function("characterSets", &CharacterSets);
  emscripten::function("beginAnimation", &BeginAnimation);
  emscripten::function("addAnimationFrame", &AddAnimationFrame);
  emscripten::function("animationBytes", &AnimationBytes);
}
