/*
 * Turns a parsed command line into checked settings. Readers fill their fields and return an empty
 * string, or a message for the user; ReadConvertOptions runs them one after another and stops at
 * the first message. Checks across options come after that, because they compare fields the
 * readers have already filled: symbols against encoding, format against cell scale, pictures
 * against output folder. The option tables are kept for the life of the program, since callers get
 * only a span over them.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <set>

#include "cli/motion_options.h"
#include "cli/picture_options.h"

namespace {

// True marks an option whose text is read with Value, false one that is only tested with Has.
const std::vector<KnownOption> kPictureOptions = {
    {"--threshold", true}, {"--invert", false}, {"--columns", true}, {"--rows", true}, {"--size", true}};

std::vector<KnownOption> ConvertOptionList() {
  std::vector<KnownOption> options = kPictureOptions;
  for (const KnownOption& option : std::initializer_list<KnownOption>{
           {"--symbols", true}, {"--chars", true}, {"--charset", true}, {"--encoding", true}, {"--newline", true}, {"--format", true},
           {"--cell-scale", true}, {"--color", true}, {"--color-cells", true}, {"--output", true}, {"--output-dir", true}, {"--jobs", true},
           {"--quiet", false}, {"--verbose", false}, {"--stats", false}, {"--full-size", false}}) {
    options.push_back(option);
  }
  for (const KnownOption& option : MotionKnownOptions()) options.push_back(option);
  return WithFontOption(options);
}

// Leaves side untouched on failure. The upper bound of 32767 makes the narrowing to int lossless.
std::string ReadSide(const std::string& name, const std::string& text, int& side) {
  long long value = 0;
  if (!ParseWholeNumber(text, 1, kMaximumTextSide, value)) {
    return name + " must be a whole number from 1 to " + std::to_string(kMaximumTextSide) + ", not '" + text + "'";
  }
  side = static_cast<int>(value);
  return "";
}

// One of `choices` (the first is written in messages as given).
template <typename Value>
std::string ReadChoice(const ParsedArguments& parsed, const std::string& name,
                       std::span<const std::pair<const char*, Value>> choices, Value& value) {
  // An option not given is no error: value keeps what the caller put in it, which is how defaults
  // survive.
  if (!parsed.Has(name)) return "";
  const std::string text = parsed.Value(name);
  std::string listed;
  for (const auto& [word, choice] : choices) {
    if (text == word) {
      value = choice;
      return "";
    }
    // The words gather as they fail to match, so the list is complete exactly when the message
    // needs it: for --newline, 'lf, crlf'.
    listed += (listed.empty() ? "" : ", ") + std::string(word);
  }
  return name + " must be one of " + listed + ", not '" + text + "'";
}

// Lets callers write the choices as a braced list. The list's array lives until the calling
// expression ends, so the span over it stays valid while the other overload runs.
template <typename Value>
std::string ReadChoice(const ParsedArguments& parsed, const std::string& name,
                       std::initializer_list<std::pair<const char*, Value>> choices, Value& value) {
  return ReadChoice(parsed, name, std::span(choices.begin(), choices.size()), value);
}

// --symbols, its older spelling --charset, or --chars: one of them.
std::string ReadSymbols(const ParsedArguments& parsed, ConvertOptions& options) {
  int given = 0;
  for (const char* name : {"--symbols", "--charset", "--chars"}) given += parsed.Has(name) ? 1 : 0;
  if (given > 1) return "--symbols, --charset and --chars exclude each other";
  if (parsed.Has("--chars")) {
    // Replaces the kLeaveOut default before the characters are read; the other two spellings keep
    // it.
    options.missing_glyphs = MissingGlyphs::kRefuse;
    return ReadSymbolCharacters(parsed.Value("--chars"), options.symbols);
  }
  std::string expression = kDefaultSymbols;
  if (parsed.Has("--symbols")) expression = parsed.Value("--symbols");
  // Charset words are translated to symbol set expressions: printable becomes cp1252. Without
  // --charset, expression passes through as set above.
  if (parsed.Has("--charset")) {
    const std::string error = ReadChoice<std::string>(
        parsed, "--charset", {{"all", "all"}, {"printable", "cp1252"}, {"ascii", "ascii"}}, expression);
    if (!error.empty()) return error;
  }
  return ReadSymbolSet(expression, options.symbols);
}

// text, html and png; cast for moving pictures, where this build reads them.
std::string ReadFormat(const ParsedArguments& parsed, ConvertOptions& options) {
  enum class Choice { kText, kHtml, kPng, kCast } choice = Choice::kText;
  const std::string error = ReadChoice<Choice>(
      parsed, "--format",
      {{"text", Choice::kText}, {"html", Choice::kHtml}, {"png", Choice::kPng}, {"cast", Choice::kCast}}, choice);
  if (!error.empty()) return error;
#ifdef _WIN32
  if (choice == Choice::kCast) return "--format cast is not available: this build reads no moving pictures";
#endif
  // Cast has no OutputFormat of its own here: it is stored as kText and told apart by
  // motion.export_format below, so code that cares about plain text has to test both.
  options.format = choice == Choice::kHtml ? OutputFormat::kHtml
                   : choice == Choice::kPng ? OutputFormat::kPng
                                            : OutputFormat::kText;
  options.motion.export_format = choice == Choice::kCast ? MotionExport::kCast : MotionExport::kNone;
  return "";
}

}  // namespace

std::span<const KnownOption> ConvertKnownOptions() {
  static const std::vector<KnownOption> options = ConvertOptionList();
  return options;
}

std::span<const KnownOption> PreviewKnownOptions() { return kPictureOptions; }

// Fields are written as they are read, so after a message settings may be partly filled.
std::string ReadPictureSettings(const ParsedArguments& parsed, PictureSettings& settings) {
  const std::string threshold = parsed.Value("--threshold");
  long long value = 0;
  if (threshold == "auto") {
    settings.automatic_threshold = true;
  } else if (parsed.Has("--threshold")) {
    if (!ParseWholeNumber(threshold, 0, kMaximumThreshold, value)) {
      return "--threshold must be a whole number from 0 to " + std::to_string(kMaximumThreshold) + " or auto, not '" +
             threshold + "'";
    }
    settings.threshold = static_cast<int>(value);
  }
  settings.invert = parsed.Has("--invert");
  if (parsed.Has("--size") && (parsed.Has("--columns") || parsed.Has("--rows"))) {
    return "--size cannot be given with --columns or --rows";
  }
  if (parsed.Has("--size")) {
    const std::string text = parsed.Value("--size");
    // Cut at the first x: 160x60 gives 160 for the columns and 60 for the rows.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return "--size must be COLUMNSxROWS, such as 160x60, not '" + text + "'";
    // Both sides are read while the list is built, before either error is looked at. ReadSide's
    // own wording is dropped for a message that quotes the whole text.
    for (std::string error : {ReadSide("--size", text.substr(0, x), settings.size.columns),
                              ReadSide("--size", text.substr(x + 1), settings.size.rows)}) {
      if (!error.empty()) return "--size must be COLUMNSxROWS, each from 1 to " + std::to_string(kMaximumTextSide) +
                                 ", not '" + text + "'";
    }
  }
  // Either option may come alone; the side not named keeps its earlier value. After a --size both
  // are skipped, since the check above refused the mix.
  for (const auto& [name, side] : {std::pair{"--columns", &settings.size.columns}, {"--rows", &settings.size.rows}}) {
    if (!parsed.Has(name)) continue;
    const std::string error = ReadSide(name, parsed.Value(name), *side);
    if (!error.empty()) return error;
  }
  return "";
}

std::string ReadConvertOptions(const ParsedArguments& parsed, ConvertOptions& options) {
  // Each step runs only while error is empty, so the user sees the first problem in this order,
  // and the fields of later steps stay as they were.
  std::string error = ReadPictureSettings(parsed, options.picture);
  if (error.empty()) error = ReadSymbols(parsed, options);
  if (error.empty()) {
    error = ReadChoice<TextEncoding>(parsed, "--encoding",
                                     {{"utf-8", TextEncoding::kUtf8}, {"utf8", TextEncoding::kUtf8},
                                      {"cp1252", TextEncoding::kCp1252}},
                                     options.encoding);
  }
  if (error.empty()) {
    error = ReadChoice<Newline>(parsed, "--newline", {{"lf", Newline::kLf}, {"crlf", Newline::kCrLf}}, options.newline);
  }
  if (error.empty()) error = ReadFormat(parsed, options);
  if (error.empty()) error = ReadMotionOptions(parsed, options.motion);
  if (error.empty()) {
    error = ReadChoice<ColorChoice>(parsed, "--color",
                                    {{"none", ColorChoice::kNone}, {"16", ColorChoice::k16}, {"256", ColorChoice::k256},
                                     {"truecolor", ColorChoice::kTrueColor}, {"auto", ColorChoice::kAuto}},
                                    options.color);
  }
  if (error.empty()) {
    error = ReadChoice<ColorCells>(parsed, "--color-cells",
                                   {{"fg", ColorCells::kForeground}, {"fgbg", ColorCells::kForegroundBackground}},
                                   options.color_cells);
  }
  if (!error.empty()) return error;
  // Needs both symbols and encoding read. An explicit cp1252 is refused, but cp1252 that is only
  // the platform's default gives way to UTF-8 without a message.
  if (const std::optional<char32_t> beyond = FirstBeyondCodePage1252(options.symbols)) {
    // Characters beyond the code page are written in UTF-8 only.
    if (parsed.Has("--encoding") && options.encoding == TextEncoding::kCp1252) {
      return "--encoding cp1252 cannot write " + CharacterName(*beyond) +
             " of the characters chosen: use --encoding utf-8";
    }
    options.encoding = TextEncoding::kUtf8;
  }
  if (parsed.Has("--cell-scale")) {
    long long scale = 0;
    if (options.format != OutputFormat::kPng) return "--cell-scale needs --format png";
    if (!ParseWholeNumber(parsed.Value("--cell-scale"), 1, 16, scale)) {
      return "--cell-scale must be a whole number from 1 to 16, not '" + parsed.Value("--cell-scale") + "'";
    }
    options.cell_scale = static_cast<int>(scale);
  }
  // Cast is tested separately because its format field says kText. Giving either option at all is
  // refused, even with a fitting value, such as --encoding utf-8 with --format html.
  if (options.format != OutputFormat::kText || options.motion.export_format == MotionExport::kCast) {
    // An HTML page and a terminal recording are UTF-8 with LF; a picture has no characters.
    for (const char* name : {"--encoding", "--newline"}) {
      if (parsed.Has(name)) return std::string(name) + " is for --format text only";
    }
  }
  if (parsed.Has("--jobs")) {
    long long jobs = 0;
    if (!ParseWholeNumber(parsed.Value("--jobs"), 1, kMaximumJobs, jobs)) {
      return "--jobs must be a whole number from 1 to " + std::to_string(kMaximumJobs) + ", not '" +
             parsed.Value("--jobs") + "'";
    }
    options.jobs = static_cast<int>(jobs);
  }
  options.output = parsed.Value("--output");
  options.output_dir = parsed.Value("--output-dir");
  options.font = parsed.Value("--font");
  options.quiet = parsed.Has("--quiet");
  options.verbose = parsed.Has("--verbose");
  options.stats = parsed.Has("--stats");
  options.pictures = parsed.positional;
  if (options.pictures.empty()) return "expected a picture (a file, or - for standard input)";
  if (!options.output.empty() && !options.output_dir.empty()) return "--output and --output-dir exclude each other";
  // One picture may go without a folder, two or more may not. As the check above refuses --output
  // beside a folder, --output works for a single picture only.
  if (options.pictures.size() > 1 && options.output_dir.empty()) {
    return "several pictures need --output-dir (one result each)";
  }
  if (std::count(options.pictures.begin(), options.pictures.end(), "-") > 1) {
    return "standard input (-) can be read only once";
  }
  // Applies to a single picture too, which passed the check above without a folder.
  if (options.motion.all_frames && options.output_dir.empty()) return "--frames all needs --output-dir (a file a frame)";
  return "";
}

// The values go by position, so their order has to follow the one ArtFormat expects.
ArtFormat ArtFormatOf(const ConvertOptions& options) {
  return {options.format, options.encoding, options.newline, options.cell_scale, options.picture.invert};
}
