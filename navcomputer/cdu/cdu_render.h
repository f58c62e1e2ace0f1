// Composition of one CDU frame on the persistent back buffer: the face (only
// after an event that cleared face_drawn), the knob, the pressed key and its
// restore, the keyboard, EXEC, MSG and FS lamps, the text replay that erases
// the previous page and the page drawn anew, and the copy of only the
// changed rectangles to the window's picture.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "navcomputer/cdu/cdu_images.h"
#include "navcomputer/cdu/cdu_text.h"

namespace nc {

// The window's picture (BGpicture): its inner size and the copy of a
// back-buffer rectangle to the same place on it.
class CduPicture {
 public:
  virtual ~CduPicture() = default;
  virtual int inner_width() const = 0;
  virtual int inner_height() const = 0;
  virtual void copy(const gfx::Surface& back_buffer, const gfx::Rect& r) = 0;
};

// A picture held in memory, with the list of rectangles copied to it.
class ImagePicture : public CduPicture {
 public:
  ImagePicture(int width, int height);
  void resize(int width, int height);
  int inner_width() const override { return image_.width(); }
  int inner_height() const override { return image_.height(); }
  void copy(const gfx::Surface& back_buffer, const gfx::Rect& r) override;

  const QImage& image() const { return image_; }
  std::vector<gfx::Rect> copies;  // every rectangle copied, in order

 private:
  QImage image_;
};

// The twenty FMC messages that light MSG (compared with the trimmed
// scratchpad) and that CLR and Backspace take away.
std::span<const std::string_view> fmc_messages();
bool is_fmc_message(std::string_view text);
// The message a scratchpad shows: the longest of the messages it starts
// with (alone, or with characters typed after it); empty when none.
std::string_view fmc_message_shown(std::string_view scratchpad);

class CduRenderer {
 public:
  CduRenderer(CduImages& images, CduText& text, CduPicture& picture);

  // True: erase the recorded page and draw the current page anew.  False:
  // repaint the recorded texts and lines in the current colours.
  void render_cdu(bool redraw_page);
  // 1 lit, 0 unlit; nothing while the EXEC key's own picture is shown.
  void draw_exec_light(std::int16_t state);
  void draw_highlight_box();

  // False when the last frame ended early on a drawing failure.
  bool last_frame_complete() const { return complete_; }
  CduPicture& picture() { return picture_; }

 private:
  enum class Rounding { truncate, nearest };
  gfx::Rect scaled(double x1, double y1, double x2, double y2, Rounding r) const;
  bool draw(const gfx::Rect& dst, const std::shared_ptr<gfx::Surface>& src, const gfx::Rect& src_rect);
  bool restore_face(const gfx::Rect& dst, const gfx::Rect& design);
  void copy(const gfx::Rect& r);
  bool face_step();
  bool pressed_key_step(Rounding r);
  void text_step(bool redraw_page, bool draw_page);
  bool normal_view(bool redraw_page);
  bool help_view(bool redraw_page);
  bool chart_view(bool redraw_page);
  void title_colours();
  bool exec_lamp_step();
  bool lamp(const std::shared_ptr<gfx::Surface>& lit, bool on, int x, int y);

  CduImages& images_;
  CduText& text_;
  CduPicture& picture_;
  bool complete_ = true;
};

}  // namespace nc
