// The browser page's way into the engine: the picture the browser decoded is
// taken into WebAssembly memory once, then previewed, converted and written
// through the same pipeline and writers as the console program.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/art_conversion.h"
#include "engine/black_white.h"
#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"
#include "engine/resampling.h"
#include "imaging/color.h"
#include "imaging/picture_source.h"
#include "output/art_formats.h"

using emscripten::val;

namespace {

// Rows handed to the conversion at a time: a few bands of cells, each a
// progress step.
constexpr int kBandRows = CELL_HEIGHT * 8;

// The picture of the page, its preview and its last art.
struct Session {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // RGBA from the browser until TakePicture makes them colors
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
};

Session& TheSession() {
  static Session session;
  return session;
}

// The held picture's rows, band by band, telling `progress` how far it got.
class HeldPictureSource : public PictureSource {
 public:
  HeldPictureSource(const Session& session, val progress) : session_(session), progress_(std::move(progress)) {}
  int width() const override { return session_.width; }
  int height() const override { return session_.height; }
  bool ReadRows(const RowsTaker& take) override {
    for (int y = 0; y < session_.height; y += kBandRows) {
      const int rows = std::min(kBandRows, session_.height - y);
      take(y, rows, &session_.pixels[static_cast<std::size_t>(y) * session_.width]);
      if (!progress_.isUndefined()) progress_(y + rows, session_.height);
    }
    return true;
  }

 private:
  const Session& session_;
  val progress_;
};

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

val Failure(const std::string& error) {
  val result = val::object();
  result.set("error", error);
  return result;
}

// --- Functions the page calls ------------------------------------------------

void Start() { CopyBuiltInGlyphTable(TheGlyphMaskTable()); }

// Room for a picture of width x height RGBA pixels; the page copies them to
// the address returned, then calls TakePicture.
std::uintptr_t PictureBuffer(int width, int height) {
  Session& session = TheSession();
  session.width = width;
  session.height = height;
  session.preview.clear();
  session.art.reset();
  session.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return reinterpret_cast<std::uintptr_t>(session.pixels.data());
}

// The RGBA bytes become colors in place. `transparency_on_white`: a partly
// transparent pixel is shown over white, as the console program's image
// library reads such formats; otherwise alpha is dropped, as its PNG decoder does.
void TakePicture(bool transparency_on_white) {
  for (ColorRef& pixel : TheSession().pixels) {
    // Little-endian RGBA bytes read as one value: 0xAABBGGRR.
    const unsigned alpha = pixel >> 24;
    if (transparency_on_white && alpha != 255) {
      pixel = MakeColor(OnWhite(RedOf(pixel), alpha), OnWhite(GreenOf(pixel), alpha), OnWhite(BlueOf(pixel), alpha));
    } else {
      pixel &= 0xFFFFFFu;
    }
  }
}

// The picture fitted into box_width x box_height (never enlarged), as the
// preview shows it; resampled once for a box.
val PreviewSize(int box_width, int box_height) {
  Session& session = TheSession();
  const double scale = std::min({1.0, static_cast<double>(box_width) / session.width,
                                 static_cast<double>(box_height) / session.height});
  const PictureSize size{std::max(1, static_cast<int>(session.width * scale)),
                         std::max(1, static_cast<int>(session.height * scale))};
  if (!(size == session.preview_size) || session.preview.empty()) {
    StreamingResampler resampler(session.width, session.height, size.width, size.height);
    resampler.TakeRows(0, session.height, session.pixels.data());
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

// The automatic threshold of the picture at the size these options convert it to.
val AutomaticThreshold(val options) {
  PictureSettings settings = SettingsOf(options);
  settings.automatic_threshold = true;
  PictureConversion conversion(settings);
  HeldPictureSource source(TheSession(), val::undefined());
  std::string error;
  const std::optional<HeldPicture> held = conversion.Hold(source, error);
  if (!held) return Failure(error);
  val result = val::object();
  result.set("threshold", InkRuleFor(settings, held->pixels).threshold);
  return result;
}

// Converts the picture; `progress(rows read, rows)` is called as it goes.
val Convert(val options, val progress) {
  Session& session = TheSession();
  session.art.reset();
  std::string error;
  const Session::Symbols* symbols = SymbolsFor(options["symbols"].as<std::string>(), error);
  if (!symbols) return Failure(error);
  const ArtColors colors{ColorModeNamed(options["color"].as<std::string>()),
                         options["colorCells"].as<std::string>() == "fg" ? ColorCells::kForeground
                                                                         : ColorCells::kForegroundBackground};
  PictureConversion conversion(SettingsOf(options));
  HeldPictureSource source(session, std::move(progress));
  session.art = ConvertPictureArt(source, conversion, colors, *symbols->matcher, symbols->glyphs.list, error);
  if (!session.art) return Failure(error);
  session.art_glyphs = &symbols->glyphs.list;
  val result = val::object();
  result.set("width", session.art->width());
  result.set("height", session.art->height());
  result.set("threshold", session.art->threshold());
  return result;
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
  // A copy the page owns: the view into memory ends with the next allocation.
  const val view(emscripten::typed_memory_view(bytes->bytes.size(),
                                               reinterpret_cast<const std::uint8_t*>(bytes->bytes.data())));
  val result = val::object();
  result.set("bytes", val::global("Uint8Array").new_(view));
  return result;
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
  emscripten::function("pictureBuffer", &PictureBuffer);
  emscripten::function("takePicture", &TakePicture);
  emscripten::function("previewSize", &PreviewSize);
  emscripten::function("previewPixels", &PreviewPixels);
  emscripten::function("automaticThreshold", &AutomaticThreshold);
  emscripten::function("convert", &Convert);
  emscripten::function("format", &Format);
  emscripten::function("characterSets", &CharacterSets);
}
