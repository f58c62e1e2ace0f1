#include "navcomputer/extras/tutorial.h"

#include <cstdio>

#include <algorithm>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/extras/sound_channels.h"
#include "navcomputer/extras/tutorial_overlays.h"
#include "navcomputer/app/app.h"
#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/clear_route.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/paths.h"

namespace nc::extras {

TutorialState g_tutorial;

namespace {

constexpr std::int16_t kVoiceChannel = 9;

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// A voice name may only name a file of the wavs folder.
bool is_voice_name(std::string_view name) {
  if (name.empty() || name.size() > kTutorialTextWidth) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

const TutorialStep* current_step() {
  const auto& t = g_tutorial;
  if (t.step < 0 || t.step >= t.last()) return nullptr;
  return &t.steps[static_cast<std::size_t>(t.step)];
}

std::string with_decimal_separator(std::string_view text) {
  const char dec = g_decimal_separator == '\0' ? '.' : g_decimal_separator;
  return rt::replace_all(text, ".", std::string(1, dec));
}

// The sound set-up the player repeats at every start and key press; the
// device is made once, later calls only set its cooperative level.
void prepare_sound() {
  try {
    DS_Engine& e = sound_engine();
    e.Initialize_Engine(g_frame.cdu_picture_window);
    e.SetSpeakerConfig("stereo");
    (void)e.GetSpeakerConfig();
  } catch (const rt::RuntimeError&) {
    // Without sound the lesson runs silently.
  }
}

void restart_timer() {
  tutorial_timer().stop();
  tutorial_timer().start([] { show_tut_end_form(); });
}

}  // namespace

std::filesystem::path tutorials_folder() {
  return ws::join_name(extras_program_folder(), "Tutorials").value_or(extras_program_folder() / "Tutorials");
}

bool list_tutorials() {
  g_tutorial.lessons.clear();
  g_tutorial.lesson_files.clear();
  for (const ws::FolderEntry& e : ws::list_folder_entries(tutorials_folder(), "*.fmc")) {
    if (e.text.size() <= 4) continue;
    g_tutorial.lessons.push_back(e.text.substr(0, e.text.size() - 4));
    g_tutorial.lesson_files.push_back(e.file);
  }
  fill_tutorial_list(g_tutorial.lessons);
  return !g_tutorial.lessons.empty();
}

bool show_tutorial_chooser() {
  if (!list_tutorials()) return false;
  show_tut_form();
  return true;
}

void set_tutorial_defaults() {
  const std::int32_t max_crz_alt = g_fmc.max_crz_alt;
  init_globals();  // the start-up's assignments, ending with the ECON speeds
  g_fmc.max_crz_alt = max_crz_alt;
  g_fmc.trans_alt = 18000;
  g_frame.knob_position = 0;
  g_frame.knob_drawn = 1;  // drawn again with the next frame
  g_frame.face_drawn = false;
  if (MainCycle* c = program_cycle()) c->reload_countdown = -1;
}

void show_tutorial_step() {
  const TutorialStep* s = current_step();
  if (!s) return;
  const std::string want = without_blanks(s->key);
  for (const CduKeyRecord& k : nav_database().cdu_keys) {
    if (rt::iequals(without_blanks(k.image_name.view()), want) || rt::iequals(without_blanks(k.key_name.view()), want)) {
      g_cdu.tutorial_highlight = {k.x, k.y, static_cast<std::int16_t>(k.x + k.w), static_cast<std::int16_t>(k.y + k.h)};
      return;
    }
  }
}

void play_tutorial_voice() {
  try {
    DS_Engine& e = sound_engine();
    e.StopDXSound(kVoiceChannel);
    e.ClearBuffer(kVoiceChannel);
    const TutorialStep* s = current_step();
    const std::string voice = s ? without_blanks(s->voice) : std::string();
    if (is_voice_name(voice)) {
      const auto wavs = ws::join_name(tutorials_folder(), "wavs");
      const auto file = wavs ? ws::join_name(*wavs, voice + ".wav") : std::nullopt;
      if (file) e.LoadWavToChannel(kVoiceChannel, file->string());
    }
    e.PlayDXSound(kVoiceChannel, false);
  } catch (const rt::RuntimeError&) {
    // A sound failure never stops the lesson.
  }
}

void start_tutorial(const std::string& lesson) {
  std::filesystem::path file;
  if (ws::is_safe_name(lesson + ".fmc"))
    if (const auto found = ws::join_name(tutorials_folder(), lesson + ".fmc")) file = *found;
  start_tutorial_file(file);
}

void start_tutorial_file(const std::filesystem::path& file) {
  clear_route("ALL");
  clear_fmc_state();
  set_tutorial_defaults();
  prepare_sound();

  g_tutorial.steps.clear();
  if (!file.empty()) {
    std::string why;
    g_tutorial.steps = read_tutorial_file(file.string(), &why);
    // A file that is no lesson runs without steps, as an empty one does; it is named.
    if (!why.empty())
      std::fprintf(stderr, "Navcomputer: lesson %s refused: %s\n", rt::terminal_safe(file.string()).c_str(),
                   rt::terminal_safe(why).c_str());
  }
  g_tutorial.step = 0;
  g_tutorial.lesson_open = true;
  g_cdu.tutorial_active = true;
  show_tutorial_step();

  if (g_cdu.help_shown) {
    g_cdu.help_shown = false;
    if (mouse_services().hide_help_box) mouse_services().hide_help_box();
    load_face_bitmaps();
  }
  g_frame.face_drawn = false;
  render_cdu(true);
  g_tutorial.message_pending = true;
  play_tutorial_voice();
  restart_timer();
  const TutorialStep* s = current_step();
  g_frame.scratchpad = s ? with_decimal_separator(s->instruction) : std::string();
}

void check_tutorial_key(const std::string& key_text) {
  prepare_sound();
  TutorialState& t = g_tutorial;
  const TutorialStep* s = current_step();
  if (!s) return;  // a lesson without steps: no key ends it
  const bool key_matches = rt::iequals(rt::trim(key_text), rt::trim(s->key));
  const bool page_matches = s->page == -1 || s->page == g_frame.current_page;
  if (!key_matches || !page_matches) return;

  if (t.step + 1 < t.last()) {
    ++t.step;
    show_tutorial_step();
    g_frame.face_drawn = false;
    render_cdu(true);
    t.message_pending = true;
    play_tutorial_voice();
    restart_timer();
    return;
  }
  // The last step: the lesson ends and the chooser is offered again.  The
  // voice of the last step plays on.
  end_tutorial();
  t.step = 0;
  g_frame.face_drawn = false;
  render_cdu(true);
  show_tutorial_chooser();
}

std::optional<std::string> take_tutorial_message() {
  if (!g_tutorial.message_pending) return std::nullopt;
  g_tutorial.message_pending = false;
  const TutorialStep* s = current_step();
  if (!s) return std::nullopt;
  return s->instruction;
}

void end_tutorial() {
  g_cdu.tutorial_active = false;
  g_tutorial.lesson_open = false;
  tutorial_timer().stop();
}

void resume_tutorial() {
  // Only a lesson given up by the time-out, still at one of its steps.
  if (g_tutorial.lesson_open && current_step()) g_cdu.tutorial_active = true;
}

}  // namespace nc::extras
