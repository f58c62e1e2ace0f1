// Saved FMC plans: one binary file of 53647 bytes holding the route and its
// departures copy, the FMC entries, the holds, the route rows and LEGS list,
// FIX INFO, the progress data and Navcomputer's copies of four shared
// blocks.  Every slot is one row of the layout table in the source; save,
// load and the layout test all go through it.
//
// A load reads the whole file and checks it before anything changes: the
// length, the marker "FMCAIRAC" (any case), and every count and index the
// pages later use to address the records.  A file that fails any check
// changes nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nc {

inline constexpr std::size_t kSavedPlanFileSize = 53647;

// One slot of the file: 0-based offset, length and what it holds.
struct SavedPlanSlot {
  std::size_t offset;
  std::size_t length;
  const char* field;
};

// The layout, in file order.
std::span<const SavedPlanSlot> saved_plan_layout();

// The window scale stored in a plan (the loader recomputes it from the CDU
// picture, so it is informative only); the frame installs it, 0 without.
std::function<float()>& window_scale_source();

// The file image of the FMC as it stands.  `link_down` marks a plan saved
// while Gaugepack was not linked: its block images are stale read copies.
std::string pack_saved_plan(bool link_down);

// Checks an image and, when sound, makes it the FMC's state: the records,
// the four block images into the write copies with change codes 2 (not
// when the image was saved with the link down), current_point 0 becoming 1
// (7777 for the template), fmc_visible from the docking state, and the
// active and LEGS copies taking the loaded route.  False, nothing changed,
// for an image that is refused.
bool apply_saved_plan(std::string_view image, bool is_template);

// Writes the plan to `path` through the crash-safe whole-file write: the
// old file of that name stays whole until the new one is.  False on any
// failure.
bool save_fmc_file(const std::string& path, bool link_down);

// Loads the plan at `path`: "FMC LOADED" over the scratchpad, or
// "INVALID - OLD FILE FORMAT" with the entry kept when the file cannot be
// read or is refused.
bool load_fmc_file(const std::string& path);

}  // namespace nc
