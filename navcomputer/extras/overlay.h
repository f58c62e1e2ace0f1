// An overlay panel over the CDU face (lesson chooser, end-of-lesson question,
// exit question): one background picture "BG" of 4800 x 3000 twips showing
// the image set's "fmcexit.bmp", with labels and label buttons laid out in
// twips and rescaled for the screen's dpi when the panel is built.  The panel
// opens centred on the CDU view as a child widget and closes back into its
// own hidden holder; closing composes a full CDU frame.  Mouse moves and
// clicks over BG and each label reach the owner by the control's name.
#pragma once

#include <QColor>
#include <QCursor>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/extras/screen_scaling.h"

class QLabel;
class QWidget;

namespace nc::extras {

inline const QColor kOverlayCyan(0, 255, 255);
inline const QColor kOverlayYellow(255, 255, 0);
inline const QColor kOverlayWhite(255, 255, 255);
inline const QColor kOverlayBlack(0, 0, 0);

inline constexpr double kOverlayWidthTwips = 4800, kOverlayHeightTwips = 3000;

// The program folder the overlays and lessons read from: the executable's
// folder unless set (tests set their own; empty goes back to the default).
void set_extras_program_folder(std::filesystem::path folder);
std::filesystem::path extras_program_folder();

// A file of the image set: program folder / "Images.<ImageFolder>" / file,
// the setting trimmed.  Empty when the setting is not one safe folder name.
std::filesystem::path image_set_file(std::string_view file);
// The hand cursor of the image set ("Hand.cur"), or the standard pointing
// hand when the set's name is not one safe folder name or the file cannot
// be read.
QCursor hand_cursor();

// A label of a panel, in twips and points (Arial bold, transparent).
struct OverlayLabel {
  std::string name;
  QString text;
  double left = 0, top = 0, width = 0, height = 0;
  QColor colour = kOverlayWhite;
  double points = 8.25;
  bool centred = true;
};

class OverlayPanel {
 public:
  // Labels in stacking order: a shadow copy comes before its text.
  OverlayPanel(std::string form_name, std::vector<OverlayLabel> labels);
  ~OverlayPanel();
  OverlayPanel(const OverlayPanel&) = delete;
  OverlayPanel& operator=(const OverlayPanel&) = delete;

  // The control's name ("BG" or a label's) under a mouse move or a click.
  std::function<void(const std::string&)> on_move, on_click;

  QWidget* bg() const;
  QLabel* label(std::string_view name) const;
  void set_colour(std::string_view name, const QColor& colour);
  QColor colour(std::string_view name) const;
  // Places a further control on BG at a rectangle in designed twips (the
  // panel's dpi factor applied); its mouse moves report as `name`.
  void place(QWidget* control, std::string name, double left, double top, double width, double height);

  // Over the given widget (the CDU view when null), centred; nothing without one.
  void show_over(QWidget* cdu = nullptr);
  // Back into the hidden holder, default pointer, then a full CDU frame.
  void close();
  bool is_shown() const;

  // BG's pointer: the image set's "Hand.cur" (read anew each time; the
  // standard pointing hand when missing), or the default arrow.
  void show_hand_cursor();
  void show_default_cursor();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nc::extras
