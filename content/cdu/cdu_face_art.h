// The pictures of the CDU face, drawn from the face layout: the face in its
// four lighting modes and the help face, every key pressed, the lamps, the
// keyboard lamp, the brightness knob and the hand cursors.
#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/cdu/cdu_face_layout.h"

namespace cdu_face {

// 0 day, 1 night, 2 night with the panel lights on, 3 night with all off.
enum class Lighting { day = 0, night = 1, lit = 2, off = 3 };

QImage draw_face(Lighting mode);
QImage draw_help_face();
// A key drawn pressed, the size of its box; `exec_lit` lights the lamp bar of
// the EXEC key.
QImage draw_pressed_key(const FaceKey& key, Lighting mode, bool exec_lit = false);
// An overlay button of the help face, pressed.
QImage draw_pressed_overlay(const OverlayButton& button);
QImage draw_exec_lamp(Lighting mode);
QImage draw_msg_lamp();
QImage draw_fs_lamp();
QImage draw_keyboard_lamp(bool on, bool night);
QImage draw_knob(int position, Lighting mode);
// A 32 x 32 cursor file: the hand, with a plus (+1) or minus (-1) badge.
std::vector<std::uint8_t> make_hand_cursor(int badge);

// One file to write: a path below the program folder and its bytes or picture.
struct OutputFile {
  std::string path;  // relative, with '/' separators
  QImage image;      // written as BMP when not null
  std::vector<std::uint8_t> bytes;
};
// Every picture, cursor and the key table, for the image folder name.
std::vector<OutputFile> cdu_content(std::string_view image_folder);
// Writes them under the program folder; false with `error` set on failure.
bool write_cdu_content(const std::filesystem::path& program_folder, std::string_view image_folder,
                       std::string& error);

}  // namespace cdu_face
