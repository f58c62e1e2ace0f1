// The CDU's drawing surfaces and pictures: the back buffer, the face, the
// pressed key, the keyboard, EXEC, MSG and FS lamps and the eight knob
// positions, loaded from the image folder by lighting mode, and the road
// that restores lost surfaces.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/gfx/surface.h"

namespace nc {

// File names below the image folder ("Buttons\..." for all but the faces),
// by lighting mode (0 DAY, 1 NIGHT, 2 NIGHT LIGHT, 3 and others NIGHT OFF).
namespace cdu_files {
std::string face(int mode, bool help_or_chart);
// `name` trimmed; the EXEC key ("exec", "exec_lt_dn") takes a prefix.
std::string key(std::string_view name, int mode, bool help_or_chart);
std::string keyboard_lamp(bool on, int mode);
std::string knob(int position, int mode);
std::string exec_lamp(int mode);
inline constexpr std::string_view msg_lamp = "\\Buttons\\MSG_lt.BMP";
inline constexpr std::string_view fs_lamp = "\\Buttons\\FS_lt.BMP";
}  // namespace cdu_files

// The EXEC key's picture name on a page: "exec_lt_dn" when the page's
// EXEC-pending bit is set (page 40 bit 1, 100-299 bit 2, 1000-1099 bit 4,
// 1400 bit 8, 1500-1599 bit 16), else "exec".
std::string exec_key_name(std::int16_t current_page, std::uint8_t exec_pending);

class CduImages {
 public:
  // `program_folder` holds "Images.<ImageFolder>".
  explicit CduImages(std::filesystem::path program_folder);

  gfx::DrawDevice& device() { return device_; }

  // Creates the surfaces and loads every picture (the window's start).
  gfx::DdResult init(int width, int height);
  // The back buffer anew at a size (pixels, at least 1 x 1).
  gfx::DdResult create_back_buffer(int width, int height);
  gfx::DdResult load_face_bitmaps();
  // May turn "exec" into "exec_lt_dn" (see exec_key_name).
  gfx::DdResult load_key_bitmaps(std::string& name);
  gfx::DdResult load_key_state_bitmaps();
  gfx::DdResult load_exec_light_bitmaps();
  gfx::DdResult load_msg_light_bitmap();
  gfx::DdResult load_fs_light_bitmap();
  gfx::DdResult load_knob_bitmaps();
  // After a lighting change: face, keyboard lamp, EXEC lamp, knob.
  gfx::DdResult reload_bitmaps();
  // Restores lost surfaces and reloads them; stops at the first failure.
  gfx::DdResult restore_surfaces();

  std::shared_ptr<gfx::Surface> back_buffer, face, key_image, kbd_lamp_on, kbd_lamp_off, exec_lamp, msg_lamp, fs_lamp;
  std::array<std::shared_ptr<gfx::Surface>, 8> knobs;
  gfx::Rect back_rect;

  // The folder the pictures are read from.
  std::filesystem::path image_folder() const;
  // How many files were read from disk (a picture unchanged on disk is
  // taken from memory).
  std::size_t files_read() const { return files_read_; }
  // The files are looked at again on the next load of each picture (a face
  // load does this too): until then a picture loaded, or found missing,
  // once is taken from memory without asking the disk.
  void recheck_files() { ++generation_; }
  // Pictures that could not be loaded, each reported once.
  const std::set<std::string>& missing() const { return missing_; }

 private:
  gfx::DdResult load(std::string_view file, std::shared_ptr<gfx::Surface>& out);
  // Asks the disk: the file's time and size against the cached copy.
  gfx::DdResult load_checked(const std::string& rel, std::shared_ptr<gfx::Surface>& out);

  std::filesystem::path program_folder_;
  gfx::DrawDevice device_;
  // A file's modification time, to the nanosecond.
  struct FileStamp {
    std::int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Cached {
    FileStamp stamp;
    std::uintmax_t size = 0;
    std::shared_ptr<gfx::Surface> surface;
  };
  std::map<std::filesystem::path, Cached> cache_;
  // By name below the program folder: what the last check found, and in
  // which generation of checks.
  struct Checked {
    std::uint64_t generation = 0;
    gfx::DdResult result = gfx::DdResult::ok;
    std::shared_ptr<gfx::Surface> surface;
  };
  std::map<std::string, Checked, std::less<>> checked_;
  // Where each name was found on disk.
  std::map<std::string, std::filesystem::path, std::less<>> resolved_;
  std::uint64_t generation_ = 1;
  std::set<std::string> missing_;
  std::size_t files_read_ = 0;
};

}  // namespace nc
