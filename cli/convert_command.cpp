// glyphwright-cli convert: pictures to text art. Without options, the bytes
// "Create ASCII" followed by "Save ASCII" would write (in the Windows build).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/batch_plan.h"
#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/color_choice.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/convert_options.h"
#include "cli/frame_player.h"
#include "cli/moving_picture.h"
#include "cli/output_file.h"
#include "cli/process_stats.h"
#include "cli/progress_display.h"
#include "cli/standard_input.h"
#include "cli/terminal_defaults.h"
#include "engine/art_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/frame_conversion.h"
#include "engine/picture_conversion.h"
#include "imaging/frame_source.h"
#include "imaging/picture_source.h"
#include "output/art_formats.h"

namespace {

// Shared by the messages, the engine start and the registration at the end, so that they agree on
// the command's name.
constexpr const char* kName = "convert";

// A picture this large is worth a progress line on its own.
constexpr long long kLargePicturePixels = 16'000'000;

std::string Prefixed(const std::string& message) { return std::string("glyphwright-cli ") + kName + ": " + message; }

// A small worker pool over the list of pictures. Index i means the same picture in
// options_.pictures, sources_ and destinations_, so the three must keep the same length and order.
// Threads share the matcher, the progress display and the two atomic counters. A picture that
// fails is counted and the rest go on. With several threads, pictures may finish in another order
// than they were given.
class Conversion {
 public:
  Conversion(const ConvertOptions& options, const SymbolGlyphs& glyphs, std::vector<std::string> sources,
             std::vector<std::string> destinations, ProgressDisplay& progress, PhaseStats& stats)
      : options_(options),
        glyphs_(glyphs),
        sources_(std::move(sources)),
        destinations_(std::move(destinations)),
        progress_(progress),
        stats_(stats),
        matcher_(glyphs.list.masks, glyphs.candidates) {}

  // Converts every picture on `jobs` threads; the number that failed.
  int Run(int jobs) {
    // The calling thread works too, so 4 jobs start 3 threads and 1 job starts none. The failure
    // count is read only after every worker has joined, when it can no longer change.
    std::vector<std::thread> workers;
    for (int i = 1; i < jobs; ++i) workers.emplace_back([this] { Work(); });
    Work();
    for (std::thread& worker : workers) worker.join();
    return failures_.load();
  }

 private:
  void Work() {
    // The atomic increment hands each index to one thread only, without a lock. With 3 pictures
    // and 2 threads, the indices 0, 1 and 2 are shared out, then one thread draws 3, the other 4,
    // and both loops end.
    for (std::size_t i = next_++; i < sources_.size(); i = next_++) {
      progress_.Started(options_.pictures[i]);
      if (!ConvertOne(i)) ++failures_;
      progress_.Finished();
    }
  }

  // Whether the picture is looked at as a moving one: only where that would
  // change what is written, so that a still to a file costs nothing more.
  bool MayMove(const std::string& destination) const {
    return WritesAnimation(options_) || options_.motion.asked || PlaysOnTerminal(destination);
  }

  // An empty destination stands for standard output, so a result with a file of its own does not
  // play even when the command runs in a terminal.
  bool PlaysOnTerminal(const std::string& destination) const {
    return destination.empty() && options_.format == OutputFormat::kText && StandardOutputIsTerminal();
  }

  // Takes one of two ways: playing on the terminal, or writing through a MovingJob. Asking for all
  // frames or for an export rules out playing, even when standard output is a terminal.
  bool ConvertMoving(std::size_t i, FrameSource& frames) {
    const std::string& shown = options_.pictures[i];
    const std::string& destination = destinations_[i];
    const bool play = PlaysOnTerminal(destination) && !options_.motion.all_frames &&
                      options_.motion.export_format == MotionExport::kNone;
    // The terminal counts only when the result goes there: with auto, a destination file gets no
    // color although standard output may be a terminal.
    const ColorMode mode = ResolveColorMode(options_.color, destination.empty() && StandardOutputIsTerminal(),
                                            EnvironmentValue);
    if (play) {
      stats_.EndPhase("loading");
      // The player returns a number with 0 for success, turned here into the true that ConvertOne
      // passes on.
      return PlayMovingPicture(frames, options_, glyphs_, matcher_, mode, shown) == 0;
    }
    // Made once for the whole moving picture and handed to the writer in the job, so it has to
    // live until the writing is done.
    FrameConversion conversion(options_.picture, {mode, options_.color_cells}, matcher_, glyphs_.list);
    const MovingJob job{options_, glyphs_, conversion, destination, TitleOf(shown), mode};
    const bool written = WritesAnimation(options_) ? WriteAnimation(frames, job, kName)
                                                   : WriteAskedFrame(frames, job, kName);
    if (written && mode != ColorMode::kNone && destination.empty()) EnableTerminalColors();
    stats_.EndPhase("conversion");
    return written;
  }

  // Keeps the extension and drops the folders: "photos/cat.gif" gives "cat.gif". Standard input
  // gets its fixed name, since "-" says nothing as a title.
  static std::string TitleOf(const std::string& shown) {
    return shown == "-" ? kStandardInputName : std::filesystem::path(shown).filename().string();
  }

  // Takes one picture from its source to its written result and returns false when it failed. The
  // moving-picture test comes first; what is left is opened, converted, formatted and written as a
  // still. Messages use the name as it was typed, while the reading uses sources_[i], which for
  // "-" is another path.
  bool ConvertOne(std::size_t i) {
    const std::string& shown = options_.pictures[i];
    if (MayMove(destinations_[i]) && IsMovingPicture(sources_[i])) {
      std::string error;
      std::unique_ptr<FrameSource> frames = OpenFrames(sources_[i], error);
      if (!frames) return Failed("cannot load the picture '" + shown + "': " + error);
      return ConvertMoving(i, *frames);
    }
    // Refused before the picture is opened as a still, so no decoding is spent on a result that
    // cannot be written.
    if (options_.motion.export_format != MotionExport::kNone) {
      return Failed("'" + shown + "' is not a moving picture: --format cast needs one");
    }
    // Made before the picture is opened, because OpenPicture needs the reduction it works out.
    PictureConversion conversion(options_.picture);
    std::unique_ptr<PictureSource> picture = OpenPicture(sources_[i], conversion.Reduction());
    if (!picture) return Failed("cannot load the picture '" + shown + "'");
    // Natively a picture is decoded as it is converted: "loading" is the
    // recognition and the header, "conversion" the decoding and matching.
    stats_.EndPhase("loading");
    const std::string& destination = destinations_[i];
    // An explicit --color mode applies to files as well; only auto asks whether the result goes to
    // a terminal.
    const ColorMode mode =
        ResolveColorMode(options_.color, destination.empty() && StandardOutputIsTerminal(), EnvironmentValue);
    const std::string title = TitleOf(shown);
    std::string error;
    std::optional<PictureArt> art =
        ConvertPictureArt(*picture, conversion, {mode, options_.color_cells}, matcher_, glyphs_.list, error);
    picture.reset();  // the Windows build's source slot is free for the next picture
    if (!art) return Failed("cannot load the picture '" + shown + "': " + error);
    stats_.EndPhase("conversion");
    const int width = art->width(), height = art->height(), threshold = art->threshold();
    // May be empty with the reason in error; that is tested only after the verbose line, so the
    // size and threshold are still reported for an art that cannot be formatted.
    std::optional<ArtBytes> bytes = FormatPictureArt(*art, ArtFormatOf(options_), glyphs_.list, title, error);
    // Has to come before the write below, or a console window would show the escapes as plain
    // characters.
    if (mode != ColorMode::kNone && destination.empty()) EnableTerminalColors();
    if (options_.verbose) {
      // A negative threshold marks art matched in two colors a cell, which has none. Otherwise the
      // text reads "threshold 366", or for instance "threshold 120 (automatic)".
      const std::string how = threshold < 0 ? "two colors a cell"
                                            : "threshold " + std::to_string(threshold) +
                                                  (options_.picture.automatic_threshold ? " (automatic)" : "");
      progress_.Message(Prefixed("'" + shown + "': " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels, " + how));
    }
    if (!bytes) return Failed("'" + shown + "': " + error);
    bool written = false;
    // Only text on standard output has a second form for console windows. A page or a PNG goes
    // through WriteOutput as exact bytes, even when the destination is empty.
    if (destination.empty() && options_.format == OutputFormat::kText) {
      written = WriteTextToStandardOutput(bytes->bytes, bytes->console_text);
      if (!written) progress_.Message(Prefixed("cannot write to standard output"));
    } else {
      written = WriteOutput(kName, destination, bytes->bytes);
    }
    stats_.EndPhase("writing");
    return written;
  }

  // Returns false so that a caller can report and leave in one statement.
  bool Failed(const std::string& message) {
    progress_.Message(Prefixed(message));
    return false;
  }

  // The references here are not owned: the options, glyphs, progress display and statistics must
  // outlive this object, as the locals of RunConvert do.
  const ConvertOptions& options_;
  const SymbolGlyphs& glyphs_;
  std::vector<std::string> sources_;       // the files read (standard input's temporary file for "-")
  std::vector<std::string> destinations_;  // "" for standard output
  ProgressDisplay& progress_;
  PhaseStats& stats_;
  // Built once from the glyph masks and candidates and used by all the threads at the same time.
  GlyphMatcher matcher_;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> failures_{0};
};

// Checks the whole command line first, then reads standard input, starts the engine, builds the
// glyphs and converts. Errors in the options return before any input is read or the engine
// started.
int RunConvert(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  ConvertOptions options;
  std::vector<std::string> destinations;
  std::string error = ParseArguments(args, ConvertKnownOptions(), parsed);
  // Must run between the parse and ReadConvertOptions, which reads the values from parsed. Each of
  // these steps is skipped once an earlier one has set error, so the first message is the one
  // shown.
  if (error.empty()) ReadOptionInUtf8(args, ConvertKnownOptions(), "--chars", parsed);
  if (error.empty()) error = ReadConvertOptions(parsed, options);
  if (error.empty()) error = ReadTerminalDefaults(parsed, OutputTerminalOf(options), options);
  if (error.empty()) error = PlanDestinations(options, destinations);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", Prefixed(error).c_str());
    return kExitUsage;
  }
  // Phases are measured for a single picture only; with several threads at work they would
  // overlap.
  PhaseStats stats(options.stats && options.pictures.size() == 1);
  // A copy, because "-" is replaced in it by a real path while options.pictures keeps the names
  // for messages and titles.
  std::vector<std::string> sources = options.pictures;
  StandardInputFile standard_input;
  if (std::find(sources.begin(), sources.end(), "-") != sources.end()) {
    // Standard input can be read only once, so a single read serves each "-" in the list. The
    // object stays in scope until the conversion has ended, since the sources name its file.
    error = standard_input.ReadAll();
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", Prefixed(error).c_str());
      return kExitFailure;
    }
    std::replace(sources.begin(), sources.end(), std::string("-"), standard_input.path());
  }
  if (!options.output_dir.empty()) {
    // With an error_code, create_directories does not throw when the folder cannot be made.
    std::error_code made;
    std::filesystem::create_directories(options.output_dir, made);
  }
  // Comes before the glyph mask table is used below, and after the option checks, so that a
  // mistyped option does not cost a start.
  if (!StartCliEngine(kName, options.font)) return kExitFailure;
  SymbolGlyphs glyphs;
  error = BuildSymbolGlyphs(options.symbols, options.missing_glyphs, TheGlyphMaskTable(), glyphs);
  // The symbols come from the command line, so a set that cannot be built counts as wrong usage
  // and not as a failed picture.
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", Prefixed(error).c_str());
    return kExitUsage;
  }
  stats.EndPhase("start-up");

  // One picture is one job: counting the processors (a file read) is left out.
  const auto processors = [] { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); };
  // No more threads than pictures: --jobs 8 with 3 pictures gives 3. Zero or less means one per
  // processor, and hardware_concurrency may itself return 0, hence the minimum of 1 above. There
  // must be at least one picture, or the upper bound would fall below the lower.
  const int jobs = options.pictures.size() == 1
                       ? 1
                       : std::clamp<int>(options.jobs > 0 ? options.jobs : processors(), 1,
                                         static_cast<int>(options.pictures.size()));
  bool long_work = options.pictures.size() > 1;
  // Standard input is left out, because "-" would be looked up here as a file name.
  if (!long_work && options.pictures[0] != "-") {
    std::error_code size_error;
    // A large file is a large picture, near enough, to decide on a progress line.
    long_work = std::filesystem::file_size(options.pictures[0], size_error) > kLargePicturePixels / 4 && !size_error;
  }
  // Shown only when the work is long, --quiet is absent and standard error is a terminal, so that
  // logs and pipes stay free of it.
  ProgressDisplay progress(long_work && !options.quiet && StandardErrorIsTerminal(), options.pictures.size());
  // The two lists are moved away here and must not be used afterwards; the picture names are still
  // in options.
  Conversion conversion(options, glyphs, std::move(sources), std::move(destinations), progress, stats);
  const int failures = conversion.Run(jobs);
  stats.Print();
  // The number of failures is not used as the exit code: a process status keeps 8 bits on Linux,
  // so 256 failures would read as 0.
  return failures == 0 ? 0 : kExitFailure;
}

// The constructor runs during static initialization and makes the command known without a call
// from elsewhere. The fields follow the order in CliCommand: name, synopsis, help, function. The
// help is one string joined from adjacent literals, so each line needs its own line feed, and the
// ranges and defaults it quotes have to be kept in step with the code that reads the options.
const CliCommandRegistration kConvert(
    {kName, "convert [options] PICTURE...",
     "Converts each picture into text art: one character for each 8 x 13 cell, the one whose\n"
     "glyph agrees best with the cell's ink. PICTURE may be - for standard input. One picture\n"
     "goes to standard output (or --output); several need --output-dir.\n"
     "\n"
     "Natively, text for a terminal fits its window: without a size option the picture is\n"
     "shrunk, aspect kept, to the terminal's columns and its rows less one (a picture that\n"
     "fits at one character for each 8 x 13 pixels keeps that size), and without --symbols\n"
     "the characters are the printable ones (cp1252), with the block elements when each cell\n"
     "takes two colors (cp1252+blocks). Files and pipes get the full size and every code.\n"
     "\n"
     "options:\n"
     "  --threshold N|auto  ink where red + green + blue <= N, 0 to 733 (default 366);\n"
     "                      auto: Otsu's method on the picture's histogram\n"
     "  --invert            light ink on a dark background: each component c becomes 255 - c\n"
     "  --columns N         resize the picture so that the text has N columns (1 to 32767)\n"
     "  --rows N            resize the picture so that the text has N rows (1 to 32767)\n"
     "  --size CxR          the largest size that fits C columns and R rows, aspect kept\n"
     "  --full-size         one character for each 8 x 13 pixels even on a terminal\n"
     "  --symbols SET       the characters to choose from: classes joined by + and taken\n"
     "                      away by - (ascii+blocks, cp1252-box): all (default: codes 1 to\n"
     "                      255 of code page 1252; on a terminal natively cp1252, or\n"
     "                      cp1252+blocks in two colors a cell), cp1252 (its printable\n"
     "                      characters), ascii (32 to 126), blocks (U+2580..U+259F), braille\n"
     "                      (U+2800..U+28FF), box (U+2500..U+257F), geometric\n"
     "                      (U+25A0..U+25FF); characters beyond code page 1252 are\n"
     "                      written in UTF-8\n"
     "  --chars STRING      the characters to choose from, listed (UTF-8)\n"
     "  --charset SET       all, printable or ascii: --symbols all, cp1252 or ascii\n"
     "  --encoding ENC      utf-8 or cp1252 (default: utf-8 natively, cp1252 on Windows)\n"
     "  --newline NL        lf or crlf (default: lf natively, crlf on Windows)\n"
     "  --format FMT        text (default), html (a page holding the text) or png (the glyph\n"
     "                      masks of the chosen characters as a picture); cast (native\n"
     "                      build, moving pictures): an asciicast v2 terminal recording\n"
     "  --cell-scale K      with --format png: each pixel K x K (1 to 16, default 1)\n"
     "  --color MODE        none, 16, 256, truecolor or auto: colors of the picture as ANSI\n"
     "                      escapes in text, styled spans in HTML, painted cells in PNG.\n"
     "                      auto (default natively; none on Windows): color only when\n"
     "                      standard output is a terminal, as COLORTERM and TERM say it\n"
     "                      shows; none when NO_COLOR is set or TERM is dumb\n"
     "  --color-cells HOW   fgbg (default): two colors a cell, the glyph matched to the\n"
     "                      cell's own split into two colors; fg: the glyphs as without\n"
     "                      color, each in the color under its ink\n"
     "                      (glyphwright-cli convert --color truecolor --columns 100 photo.jpg;\n"
     "                      most like a photo: --symbols blocks --color-cells fgbg)\n"
     "  --output FILE       write the result of the one picture to FILE\n"
     "  --output-dir DIR    write DIR/<name>.<txt|html|png> for each picture\n"
     "  --jobs N            convert N pictures at a time (default: one per processor)\n"
     "  --quiet             no progress line on a terminal\n"
     "  --verbose           each picture's converted size and threshold on standard error\n"
     "  --stats             CPU time and peak memory of each phase on standard error\n"
     "  --font FACE         (native build) the glyph face: a fontconfig name or a font file\n"
     "\n"
     "Moving pictures (native build: animated GIF, PNG and WebP, video files). On a\n"
     "terminal, without --output, --output-dir or --format, the picture plays (silently:\n"
     "no sound). --format html writes a page that plays the frames, --format cast a\n"
     "recording; --frames all with --output-dir a file a frame (DIR/<name>-000001.txt).\n"
     "To a file or a pipe otherwise, the first frame asked for, as a still. Every frame\n"
     "takes the still options; --threshold auto is computed on the first frame and kept.\n"
     "  --frames N-M|N|N-|all  the frames N to M (from 0), or all of them\n"
     "  --start SECONDS     from the first frame shown at or after SECONDS\n"
     "  --duration SECONDS  as many seconds of the file\n"
     "  --speed FACTOR      times divided by FACTOR, 0.01 to 100 (default 1)\n"
     "  --loop N|forever    play N times, or for ever (default: as the file says)\n"
     "  --help              this text\n"
     "\n"
     "Exit status: 0 done, 1 a picture or file failed (the others are still converted),\n"
     "2 the command line is wrong (nothing is written).\n",
     RunConvert});

}  // namespace
