// The help box: a read-only rich-text view laid over the CDU screen that
// shows a help text in the CDU's own colour and size, pages up and down, and
// passes the mouse on to the CDU face.
#pragma once

#include <QTextEdit>

#include "navcomputer/extras/rtf_reader.h"

namespace nc {

// Placement over the face in design units (times window_scale).
inline constexpr double kHelpBoxLeft = 15, kHelpBoxTop = 95, kHelpBoxWidth = 478, kHelpBoxHeight = 530;
// The text's size at window_scale 1.
inline constexpr double kHelpBasePoints = 10;
inline constexpr const char* kHelpBaseFace = "Arial";

class HelpBox : public QTextEdit {
 public:
  explicit HelpBox(QWidget* face);

  // The text to show; styled with the next place_and_style().
  void set_document(RtfDocument doc);
  const RtfDocument& document_model() const { return doc_; }
  // Placement and size for the scale, every text in RGB(13, intensity, 13)
  // at the base size times the scale, shown from its top.
  void place_and_style(double window_scale, int intensity);
  // One page up or down; true when the text moved.
  bool page(bool down);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  RtfDocument doc_;
  double scale_ = 1;
  int intensity_ = 255;
};

}  // namespace nc
