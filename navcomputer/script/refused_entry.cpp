// The runner's "refused KEY ENTRY...": one row of a table of entries a key
// does not take.  For each entry in turn: the entry stands in the
// scratchpad as typed, the key is pressed and a cycle runs; the key must
// show a message over the entry, keep the page, leave every block the gauge
// receives as it was, and give the entry back on CLR.
//
// And "undermessage KEY...": one row of a table of keys pressed under a
// message.  For each key and each of three messages, alone (over an entry
// kept under it) and with 15.0 typed after it: the key takes nothing for an
// entry.  The page stays, no FMC field or entry flag changes, the gauge
// receives nothing; the message stays over the entry kept under it, and
// the text typed after a message is refused (INVALID ENTRY, CLR gives it
// back); a key with a message of its own shows it over the same entry.

#include "navcomputer/script/script_runner.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "sharedblocks/flight_plan.h"

namespace nc::script {

namespace {

constexpr std::array kGaugeBlocks = {blocks::BlockId::FlightPlan, blocks::BlockId::Panel,
                                     blocks::BlockId::Performance, blocks::BlockId::Change};

// What a refusal may change: the predicted times and the change words the
// two sides hand to each other every cycle, and the MSG light that the
// message itself lights.
bool moves_with_time(std::string_view field) {
  return field == "eta" || field == "dest_eta" || field.ends_with("_change") || field == "fmc_message";
}

// The first field of the block that differs, ignoring what time moves;
// empty when none does.
std::string first_difference(blocks::BlockId id, std::span<const std::byte> a, std::span<const std::byte> b) {
  for (const blocks::FieldInfo& f : blocks::fields(id)) {
    if (moves_with_time(f.name)) continue;
    for (std::size_t at = f.offset; at < f.end(); ++at) {
      if (id == blocks::BlockId::FlightPlan && f.name == "wpt") {
        // A route point's own ETA moves with time as well.
        const std::size_t eta = blocks::flight_plan::wpt(0).eta.offset - f.offset;
        if ((at - f.offset) % blocks::flight_plan::kWptSize - eta < 4) continue;
      }
      if (a[at] != b[at]) return std::string(f.name);
    }
  }
  return {};
}

bool is_message(const std::string& text) {
  const auto messages = fmc_messages();
  return std::find(messages.begin(), messages.end(), text) != messages.end();
}

}  // namespace

bool ScriptRunner::refused_command(const std::vector<std::string>& words) {
  if (words.size() < 3) return refuse("refused KEY ENTRY...");
  for (std::size_t e = 2; e < words.size(); ++e)
    if (!refused_entry(words[1], words[e])) return false;
  return true;
}

bool ScriptRunner::refused_entry(const std::string& key, const std::string& entry) {
  const std::string what = key + " " + entry;
  wait(500);  // what earlier keys queued reaches the blocks first
  std::vector<std::vector<std::byte>> before;
  for (blocks::BlockId id : kGaugeBlocks) {
    const auto bytes = gauge_block(id);
    before.emplace_back(bytes.begin(), bytes.end());
  }
  const std::int16_t page = g_frame.current_page;
  g_frame.scratchpad = entry;
  g_cdu.saved_scratchpad.clear();
  if (!key_command("press", {"press", key})) return false;
  if (!is_message(g_frame.scratchpad) || g_cdu.saved_scratchpad != entry)
    fail(what + ": the scratchpad shows \"" + g_frame.scratchpad + "\" over \"" + g_cdu.saved_scratchpad +
         "\", not a message over the entry");
  if (g_frame.current_page != page)
    fail(what + ": the page went from " + std::to_string(page) + " to " + std::to_string(g_frame.current_page));
  wait(500);
  for (std::size_t k = 0; k < kGaugeBlocks.size(); ++k) {
    const std::string field = first_difference(kGaugeBlocks[k], before[k], gauge_block(kGaugeBlocks[k]));
    if (!field.empty()) fail(what + ": " + std::string(blocks::spec(kGaugeBlocks[k]).mapping_name) + " " + field +
                             " changed");
  }
  if (!key_command("press", {"press", "CLR"})) return false;
  if (g_frame.scratchpad != entry) fail(what + ": CLR gives \"" + g_frame.scratchpad + "\", not the entry");
  g_frame.scratchpad.clear();
  g_cdu.saved_scratchpad.clear();
  return true;
}

bool ScriptRunner::under_message_command(const std::vector<std::string>& words) {
  if (words.size() < 2) return refuse("undermessage KEY...");
  static constexpr const char* kMessages[] = {"INVALID ENTRY", "UNABLE CRZ ALTITUDE", "NOT IN DATABASE"};
  for (std::size_t k = 1; k < words.size(); ++k)
    for (const char* message : kMessages)
      for (const char* typed : {"", "15.0"})
        if (!under_message(words[k], message, typed)) return false;
  return true;
}

bool ScriptRunner::under_message(const std::string& key, const std::string& message, const std::string& typed) {
  constexpr const char* kKept = "XQZ9/";
  const std::string shown = message + typed;
  const std::string what = key + " under \"" + shown + "\"";
  wait(500);
  std::vector<std::vector<std::byte>> before;
  for (blocks::BlockId id : kGaugeBlocks) {
    const auto bytes = gauge_block(id);
    before.emplace_back(bytes.begin(), bytes.end());
  }
  const std::int16_t page = g_frame.current_page;
  const FmcState fmc = g_fmc;
  const EntryFlags flags = g_flags;
  g_frame.scratchpad = shown;
  g_cdu.saved_scratchpad = kKept;
  if (!key_command("press", {"press", key})) return false;
  if (g_frame.current_page != page)
    fail(what + ": the page went from " + std::to_string(page) + " to " + std::to_string(g_frame.current_page));
  if (!(g_fmc == fmc)) fail(what + ": an FMC field changed");
  if (!(g_flags == flags)) fail(what + ": an entry flag changed");
  // A message (the one shown, INVALID ENTRY for a text typed after it, or
  // the key's own) over the entry the first message covered, or over the
  // text typed after it.
  const std::string want_kept = typed.empty() ? kKept : typed;
  if (!is_message(g_frame.scratchpad) || g_cdu.saved_scratchpad != want_kept)
    fail(what + ": the scratchpad shows \"" + g_frame.scratchpad + "\" over \"" + g_cdu.saved_scratchpad +
         "\", not a message over \"" + want_kept + "\"");
  if (typed.empty() && g_frame.scratchpad == "INVALID ENTRY" && message != "INVALID ENTRY")
    fail(what + ": the key refused an entry nobody typed");
  wait(500);
  for (std::size_t k = 0; k < kGaugeBlocks.size(); ++k) {
    const std::string field = first_difference(kGaugeBlocks[k], before[k], gauge_block(kGaugeBlocks[k]));
    if (!field.empty()) fail(what + ": " + std::string(blocks::spec(kGaugeBlocks[k]).mapping_name) + " " + field +
                             " changed");
  }
  g_frame.scratchpad.clear();
  g_cdu.saved_scratchpad.clear();
  return true;
}

}  // namespace nc::script
