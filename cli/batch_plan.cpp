/*
 * Works out where results go and refuses a plan in which one file would overwrite another. Without
 * an output folder the list holds one entry, the output option as given; with one it holds an
 * entry for each picture, in the same order. Paths are then compared in canonical form, first with
 * the inputs and then with one another. An empty return value means the plan stands, otherwise it
 * is the message to show.
 */
#include "cli/batch_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// One spelling for every way of naming the same file.
std::string Canonical(const std::string& path) {
  std::error_code error;
  // The weak form accepts paths whose last parts do not exist yet, as is usual for results. On an
  // error the path is only normalised as text.
  const fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
  return (error ? fs::path(path) : canonical).lexically_normal().string();
}

// An animation's own, else the format's.
std::string ResultExtension(const ConvertOptions& options) {
  return options.motion.export_format == MotionExport::kCast ? "cast" : FormatExtension(options.format);
}

}  // namespace

std::string PlanDestinations(const ConvertOptions& options, std::vector<std::string>& destinations) {
  destinations.clear();
  if (options.output_dir.empty()) {
    destinations.push_back(options.output);
  } else {
    std::error_code error;
    // A folder that does not exist yet passes; only an existing non-folder is refused.
    if (fs::exists(options.output_dir, error) && !fs::is_directory(options.output_dir, error)) {
      return "--output-dir '" + options.output_dir + "' is not a folder";
    }
    for (const std::string& picture : options.pictures) {
      // With the folder "out" and a cast export, "photos/cat.png" becomes "cat.cast" inside "out".
      const std::string stem = picture == "-" ? kStandardInputName : fs::path(picture).stem().string();
      destinations.push_back((fs::path(options.output_dir) / (stem + "." + ResultExtension(options))).string());
    }
  }
  // Standard output replaces nothing: the paths need no resolving (each
  // component is a system call).
  if (std::all_of(destinations.begin(), destinations.end(), [](const std::string& to) { return to.empty(); })) {
    return "";
  }
  std::map<std::string, std::string> pictures;  // canonical -> as given
  for (const std::string& picture : options.pictures) {
    if (picture != "-") pictures[Canonical(picture)] = picture;
  }
  std::map<std::string, std::size_t> taken;  // canonical destination -> picture index
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    if (destinations[i].empty()) continue;
    const std::string canonical = Canonical(destinations[i]);
    if (const auto input = pictures.find(canonical); input != pictures.end()) {
      return "the result '" + destinations[i] + "' would replace the picture '" + input->second + "'";
    }
    // For "a/cat.png" and "b/cat.jpg" the second emplace fails and keeps the first index, so the
    // message can name both pictures.
    if (const auto [at, added] = taken.emplace(canonical, i); !added) {
      return "'" + options.pictures[at->second] + "' and '" + options.pictures[i] + "' would both be written to '" +
             destinations[i] + "'";
    }
  }
  return "";
}
