#pragma once
// The options of `convert` and `preview`, read and checked in one place.
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/picture_options.h"
#include "engine/cell_colors.h"
#include "engine/picture_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"
#include "output/art_formats.h"
#include "output/text_encoding.h"

// Each platform's conventions for text: the Windows build writes today's code
// page 1252 bytes and CR LF, the native build UTF-8 and LF.
#ifdef _WIN32
inline constexpr TextEncoding kDefaultEncoding = TextEncoding::kCp1252;
inline constexpr Newline kDefaultNewline = Newline::kCrLf;
#else
inline constexpr TextEncoding kDefaultEncoding = TextEncoding::kUtf8;
inline constexpr Newline kDefaultNewline = Newline::kLf;
#endif

// --color: the Windows build keeps its plain bytes unless asked; natively
// color goes to a terminal that can show it.
enum class ColorChoice { kAuto, kNone, k16, k256, kTrueColor };
#ifdef _WIN32
inline constexpr ColorChoice kDefaultColorChoice = ColorChoice::kNone;
#else
inline constexpr ColorChoice kDefaultColorChoice = ColorChoice::kAuto;
#endif

// --symbols when none of --symbols, --charset and --chars is given.
inline constexpr const char* kDefaultSymbols = "all";

inline constexpr int kMaximumTextSide = 32767;  // columns or rows
inline constexpr int kMaximumJobs = 256;

// --format cast: a terminal recording, written only of moving pictures.
enum class MotionExport { kNone, kCast };

// Which part of a moving picture is converted and how it is played.
struct MotionOptions {
  long long first_frame = 0;   // --frames N-M: frames N to M (0 is the first)
  long long last_frame = -1;   // -1: to the end
  bool all_frames = false;     // --frames all: every frame, one file each with --output-dir
  double start = 0;            // --start SECONDS
  double duration = -1;        // --duration SECONDS; negative: to the end
  double speed = 1;            // --speed FACTOR
  int loops = -1;              // --loop N (0: for ever); -1: as the file says
  bool asked = false;          // any of these given
  MotionExport export_format = MotionExport::kNone;
};

struct ConvertOptions {
  PictureSettings picture;
  SymbolSet symbols;  // the characters the matcher may choose
  MissingGlyphs missing_glyphs = MissingGlyphs::kLeaveOut;  // kRefuse for --chars
  TextEncoding encoding = kDefaultEncoding;
  Newline newline = kDefaultNewline;
  OutputFormat format = OutputFormat::kText;
  int cell_scale = 1;
  ColorChoice color = kDefaultColorChoice;
  ColorCells color_cells = ColorCells::kForegroundBackground;
  std::string output;      // a file; empty: standard output
  std::string output_dir;  // a folder for one result per picture
  std::string font;
  int jobs = 0;            // 0: one per processor
  bool quiet = false;
  bool verbose = false;
  bool stats = false;
  MotionOptions motion;
  std::vector<std::string> pictures;
};

std::span<const KnownOption> ConvertKnownOptions();
std::span<const KnownOption> PreviewKnownOptions();

// Each returns "" when the options are good, else a one-line message
// (the command's exit code is then 2).
std::string ReadPictureSettings(const ParsedArguments& parsed, PictureSettings& settings);
std::string ReadConvertOptions(const ParsedArguments& parsed, ConvertOptions& options);

// How the art of these options is written.
ArtFormat ArtFormatOf(const ConvertOptions& options);
