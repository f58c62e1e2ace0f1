/*
 * Turns lighting mode, page and view into picture file names and keeps the loaded surfaces in
 * members for the renderer. The loaders go through load, which answers from memory while the name
 * was checked in the present generation; otherwise load_checked compares the file's time and size
 * with the cached copy and reads it if they differ. load_face_bitmaps starts a new generation, so
 * init and reload_bitmaps call it ahead of the other pictures. Caches and members share the same
 * surfaces, so a surface lost in one is lost in all of them.
 */
#include "navcomputer/cdu/cdu_images.h"

#include <sys/stat.h>

#include <cstdio>

#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/cdu_state.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/paths.h"

namespace nc {

namespace {

// Keeps the index inside the four-entry name tables: mode 2 stays 2, while -1 and 7 both become 3.
int column(int mode) { return mode >= 0 && mode <= 2 ? mode : 3; }

bool help_or_chart() { return g_cdu.help_shown || g_cdu.chart_view_shown; }

using gfx::DdResult;

}  // namespace

namespace cdu_files {

std::string face(int mode, bool help) {
  if (help) return "\\help_bg.BMP";
  static constexpr const char* kNames[] = {"\\fmc_bg.BMP", "\\fmc_nt.BMP", "\\fmc_lt.BMP", "\\fmc_off.BMP"};
  return kNames[column(mode)];
}

std::string key(std::string_view name, int mode, bool help) {
  const std::string n(rt::trim(name));
  if (help) return "\\Buttons\\" + n + ".BMP";
  const int c = column(mode);
  // The EXEC pictures carry the mode in front, the other keys behind: in mode 1 "exec" gives
  // nt_exec.BMP and "InitRef" gives InitRef_nt.BMP.
  if (n == "exec" || n == "exec_lt_dn") {
    static constexpr const char* kPrefix[] = {"", "nt_", "lt_", "off_"};
    return "\\Buttons\\" + std::string(kPrefix[c]) + n + ".BMP";
  }
  static constexpr const char* kSuffix[] = {"", "_nt", "_lt", "_off"};
  return "\\Buttons\\" + n + kSuffix[c] + ".BMP";
}

std::string keyboard_lamp(bool on, int mode) {
  // The lamp's night pairs run the other way round from the face's.
  static constexpr const char* kSuffix[] = {"", "_lt", "_nt", "_nt"};
  return std::string("\\Buttons\\") + (on ? "key_on" : "key_off") + kSuffix[column(mode)] + ".BMP";
}

std::string knob(int position, int mode) {
  // Modes 1 and 3 share the night picture: position 5 in mode 3 gives knob_5_nt.BMP.
  static constexpr const char* kSuffix[] = {"", "_nt", "_lt", "_nt"};
  return "\\Buttons\\knob_" + std::to_string(position) + kSuffix[column(mode)] + ".BMP";
}

std::string exec_lamp(int mode) {
  static constexpr const char* kNames[] = {"\\Buttons\\exec_lt.BMP", "\\Buttons\\nt_exec_lt.BMP",
                                           "\\Buttons\\lt_exec_lt.BMP", "\\Buttons\\off_exec_lt.BMP"};
  return kNames[column(mode)];
}

}  // namespace cdu_files

std::string exec_key_name(std::int16_t page, std::uint8_t pending) {
  // Zero means the page has no pending bit and keeps plain "exec". With pending 6 (bits 2 and 4),
  // page 1050 tests bit 4 and gives "exec_lt_dn", while page 40 tests bit 1 and gives "exec".
  int bit = 0;
  if (page == 40) bit = 1;
  else if (page >= 100 && page <= 299) bit = 2;
  else if (page >= 1000 && page <= 1099) bit = 4;
  else if (page == 1400) bit = 8;
  else if (page >= 1500 && page <= 1599) bit = 16;
  return bit != 0 && (pending & bit) != 0 ? "exec_lt_dn" : "exec";
}

CduImages::CduImages(std::filesystem::path program_folder) : program_folder_(std::move(program_folder)) {}

std::filesystem::path CduImages::image_folder() const {
  return ws::resolve_path("Images." + std::string(rt::trim(g_settings.ImageFolder)), program_folder_);
}

DdResult CduImages::load(std::string_view file, std::shared_ptr<gfx::Surface>& out) {
  std::string rel = "Images." + std::string(rt::trim(g_settings.ImageFolder)) + std::string(file);
  // The lamps are asked for in every frame: a picture already looked at
  // since the files were last checked is taken as it is, without asking the
  // disk (the folder's name is part of `rel`).
  if (auto seen = checked_.find(rel); seen != checked_.end() && seen->second.generation == generation_) {
    const auto& s = seen->second.surface;
    // A failure is remembered as well, so a missing picture costs no disk access in later frames
    // of the same generation. The caller's surface is emptied, not left showing an older picture.
    if (seen->second.result != DdResult::ok || !s) {
      out.reset();
      return seen->second.result;
    }
    // A lost surface falls through to the disk check even within the same generation.
    if (!s->is_lost()) {
      out = s;
      return DdResult::ok;
    }
  }
  const DdResult r = load_checked(rel, out);
  // Stored for failures too, with an empty surface. The name is moved only here, because
  // load_checked still needed it above.
  checked_[std::move(rel)] = {generation_, r, out};
  return r;
}

DdResult CduImages::load_checked(const std::string& rel, std::shared_ptr<gfx::Surface>& out) {
  // One look at the file: its kind, size and time together.  The name's
  // place on disk (its letters' case) is looked up again only when the
  // place found before no longer holds a file.
  struct stat st {};
  auto found = resolved_.find(rel);
  bool ok = found != resolved_.end() && ::stat(found->second.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    const std::filesystem::path where = ws::resolve_path(rel, program_folder_);
    ok = ::stat(where.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Replaces an outdated place, and makes found point to the new entry, whose path is used
    // below. A place without a file may be stored too; the stat above rejects it next time and the
    // search is repeated.
    found = resolved_.insert_or_assign(rel, where).first;
  }
  if (!ok) {
    out.reset();
    // insert reports true only for a new name, which limits the message to one per picture.
    // Unreadable files use the same set, so a picture already reported missing isn't reported
    // again.
    if (missing_.insert(rel).second)
      std::fprintf(stderr, "Navcomputer: CDU picture missing: %s\n", rt::terminal_safe(rel).c_str());
    return DdResult::not_found;
  }
  const std::filesystem::path& path = found->second;
  const FileStamp stamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  auto it = cache_.find(path);
  // Time and size must both match, and the surface must not be lost; otherwise the file is read
  // again.
  if (it != cache_.end() && it->second.stamp == stamp && it->second.size == size && !it->second.surface->is_lost()) {
    out = it->second.surface;
    return DdResult::ok;
  }
  std::shared_ptr<gfx::Surface> s;
  std::string why;
  const DdResult r = device_.create_surface_from_file(path, gfx::Memory::system, s, &why);
  // Counted before the result is tested, so failed reads are included.
  ++files_read_;
  if (r != DdResult::ok) {
    out.reset();
    if (missing_.insert(rel).second)
      std::fprintf(stderr, "Navcomputer: CDU picture unreadable: %s: %s\n", rt::terminal_safe(rel).c_str(),
                   rt::terminal_safe(why.empty() ? std::string("no picture") : why).c_str());
    return r;
  }
  // Members still holding the former surface keep it alive until they are loaded again.
  cache_[path] = {stamp, size, s};
  out = std::move(s);
  return DdResult::ok;
}

DdResult CduImages::init(int width, int height) {
  device_.set_cooperative_level(0, 8);
  // Every picture is tried; the first failure is the result.
  DdResult first = create_back_buffer(width, height);
  auto keep = [&first](DdResult r) {
    if (first == DdResult::ok) first = r;
  };
  keep(load_face_bitmaps());
  keep(load_knob_bitmaps());
  // A named string is needed because load_key_bitmaps takes it by reference and may rewrite it.
  std::string init_ref = "InitRef";
  keep(load_key_bitmaps(init_ref));
  keep(load_key_state_bitmaps());
  keep(load_exec_light_bitmaps());
  keep(load_msg_light_bitmap());
  keep(load_fs_light_bitmap());
  return first;
}

DdResult CduImages::create_back_buffer(int width, int height) {
  std::shared_ptr<gfx::Surface> s;
  // Sizes below 1 are raised to 1: 0 x 480 becomes 1 x 480. If creation fails, the former buffer
  // and its rectangle stay in use.
  const DdResult r = device_.create_surface(width < 1 ? 1 : width, height < 1 ? 1 : height, gfx::Memory::system, s);
  if (r != DdResult::ok) return r;
  back_buffer = std::move(s);
  back_rect = back_buffer->rect();
  return DdResult::ok;
}

DdResult CduImages::load_face_bitmaps() {
  // The face is loaded on the events that change the look (lighting, help,
  // chart view, menu, start): the files are checked again from here on.
  recheck_files();
  return load(cdu_files::face(g_settings.current_lighting_mode, help_or_chart()), face);
}

DdResult CduImages::load_key_bitmaps(std::string& name) {
  name = std::string(rt::trim(name));
  // Only the plain name is exchanged, and the caller gets the new name back through the reference.
  if (name == "exec") name = exec_key_name(g_frame.current_page, g_cdu.exec_pending);
  return load(cdu_files::key(name, g_settings.current_lighting_mode, help_or_chart()), key_image);
}

DdResult CduImages::load_key_state_bitmaps() {
  // Both lamps are loaded before either result is looked at, so a failure of the first doesn't
  // keep the second from loading.
  const DdResult a = load(cdu_files::keyboard_lamp(true, g_settings.current_lighting_mode), kbd_lamp_on);
  const DdResult b = load(cdu_files::keyboard_lamp(false, g_settings.current_lighting_mode), kbd_lamp_off);
  return a != DdResult::ok ? a : b;
}

DdResult CduImages::load_exec_light_bitmaps() {
  return load(cdu_files::exec_lamp(g_settings.current_lighting_mode), exec_lamp);
}

DdResult CduImages::load_msg_light_bitmap() { return load(cdu_files::msg_lamp, msg_lamp); }
DdResult CduImages::load_fs_light_bitmap() { return load(cdu_files::fs_lamp, fs_lamp); }

DdResult CduImages::load_knob_bitmaps() {
  DdResult first = DdResult::ok;
  for (int n = 0; n < 8; ++n) {
    const DdResult r = load(cdu_files::knob(n, g_settings.current_lighting_mode), knobs[static_cast<std::size_t>(n)]);
    if (first == DdResult::ok) first = r;
  }
  return first;
}

DdResult CduImages::reload_bitmaps() {
  // While the CDU is hidden nothing is loaded and the generation stays as it was.
  if (g_cdu.cdu_hidden) return DdResult::ok;
  DdResult first = load_face_bitmaps();
  // The braces run the three loaders from left to right before the loop looks at a result, so each
  // picture is tried and the first failure is returned.
  for (DdResult r : {load_key_state_bitmaps(), load_exec_light_bitmaps(), load_knob_bitmaps()})
    if (first == DdResult::ok) first = r;
  return first;
}

// A lost picture is read again from its file (its cached copy is lost with
// it); the back buffer is created anew.
DdResult CduImages::restore_surfaces() {
  // An empty pointer doesn't count as lost: a picture that was never loaded is not loaded here.
  auto lost = [](const std::shared_ptr<gfx::Surface>& s) { return s && s->is_lost(); };
  if (lost(face)) {
    if (const DdResult r = load_face_bitmaps(); r != DdResult::ok) return r;
  }
  if (lost(back_buffer)) {
    back_buffer->restore();
    // The size comes from back_rect, which still holds that of the last buffer created.
    if (const DdResult r = create_back_buffer(back_rect.width(), back_rect.height()); r != DdResult::ok) return r;
  }
  if (lost(key_image)) {
    std::string init_ref = "InitRef";
    if (const DdResult r = load_key_bitmaps(init_ref); r != DdResult::ok) return r;
  }
  if (lost(kbd_lamp_on) || lost(kbd_lamp_off)) {
    if (const DdResult r = load_key_state_bitmaps(); r != DdResult::ok) return r;
  }
  if (lost(exec_lamp)) {
    if (const DdResult r = load_exec_light_bitmaps(); r != DdResult::ok) return r;
  }
  if (lost(msg_lamp)) {
    if (const DdResult r = load_msg_light_bitmap(); r != DdResult::ok) return r;
  }
  if (lost(fs_lamp)) {
    if (const DdResult r = load_fs_light_bitmap(); r != DdResult::ok) return r;
  }
  // One lost knob reloads the whole set; knobs that are intact and unchanged come from memory.
  bool any_knob = false;
  for (auto& k : knobs) any_knob = any_knob || lost(k);
  if (any_knob) return load_knob_bitmaps();
  return DdResult::ok;
}

}  // namespace nc
