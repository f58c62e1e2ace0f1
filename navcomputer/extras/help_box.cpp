#include "navcomputer/extras/help_box.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/input/mouse_event_qt.h"
#include "navcomputer/settings/config.h"

namespace nc {

namespace {

constexpr int kHelpTwipsPerPixel = 15;

int whole(double v) { return static_cast<int>(std::nearbyint(v)); }

MouseEvent twips_of(const QMouseEvent* e, Qt::MouseButtons b) { return mouse_event_of(e, b, kHelpTwipsPerPixel); }

}  // namespace

HelpBox::HelpBox(QWidget* face) : QTextEdit(face) {
  setReadOnly(true);
  setFrameStyle(QFrame::NoFrame);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, QColor(13, 13, 13));
  pal.setColor(QPalette::Window, QColor(13, 13, 13));
  setPalette(pal);
  setAutoFillBackground(true);
  if (face) face->installEventFilter(this);
  hide();
}

void HelpBox::set_document(RtfDocument doc) { doc_ = std::move(doc); }

void HelpBox::place_and_style(double window_scale, int intensity) {
  scale_ = window_scale > 0 && std::isfinite(window_scale) ? window_scale : 1;
  intensity_ = std::clamp(intensity, 0, 255);
  setGeometry(whole(kHelpBoxLeft * scale_), whole(kHelpBoxTop * scale_), whole(kHelpBoxWidth * scale_),
              whole(kHelpBoxHeight * scale_));
  const QColor colour(13, intensity_, 13);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, colour);
  setPalette(pal);

  const double points = std::max(1.0, kHelpBasePoints * scale_);
  QTextDocument* d = QTextEdit::document();
  d->clear();
  QFont base(kHelpBaseFace);
  base.setPointSizeF(points);
  d->setDefaultFont(base);
  d->setDocumentMargin(2 * scale_);
  QTextCursor c(d);
  for (std::size_t i = 0; i < doc_.paragraphs.size(); ++i) {
    if (i) c.insertBlock();
    for (const RtfRun& r : doc_.paragraphs[i].runs) {
      QTextCharFormat f;
      f.setFontFamilies({QString::fromStdString(r.face.empty() ? std::string(kHelpBaseFace) : r.face)});
      f.setFontPointSize(points);
      f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(r.italic);
      f.setFontUnderline(r.underline);
      f.setForeground(colour);
      c.insertText(QString::fromStdString(r.text), f);
    }
  }
  QTextCursor top(d);
  top.movePosition(QTextCursor::Start);
  setTextCursor(top);
  verticalScrollBar()->setValue(0);
}

bool HelpBox::page(bool down) {
  QScrollBar* sb = verticalScrollBar();
  const int before = sb->value();
  sb->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
  return sb->value() != before;
}

void HelpBox::mousePressEvent(QMouseEvent* e) {
  if (CduMouse* m = active_mouse()) m->help_mouse_down(twips_of(e, e->button()));
}
void HelpBox::mouseMoveEvent(QMouseEvent* e) {
  if (CduMouse* m = active_mouse()) m->help_mouse_move(twips_of(e, e->buttons()));
}
void HelpBox::mouseReleaseEvent(QMouseEvent* e) {
  if (CduMouse* m = active_mouse()) {
    m->help_mouse_up(twips_of(e, e->button()));
    m->click();
  }
}

bool HelpBox::eventFilter(QObject* watched, QEvent* e) {
  // The face was resized: place and style the text again for the new scale.
  if (watched == parentWidget() && e->type() == QEvent::Resize && isVisible() && g_cdu.help_shown)
    place_and_style(parentWidget()->height() / 768.0, g_settings.cdu_intensity);
  return QTextEdit::eventFilter(watched, e);
}

}  // namespace nc
