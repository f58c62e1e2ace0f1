#include "navcomputer/extras/splash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "navcomputer/extras/nc_version.h"

namespace nc::extras {

namespace {

constexpr int kPictureW = 320, kPictureH = 200;
constexpr double kSplashTwipsPerPixel = 15;
const char* const kCaption = "737-400 FMC";
const QColor kLabelColour(232, 236, 242);

QWidget*& window_slot() {
  static QWidget* w = nullptr;
  return w;
}

const FormControl* find(const FormLayout& f, const std::string& name) {
  for (const FormControl& c : f.controls)
    if (c.name == name) return &c;
  return nullptr;
}

QRect splash_rect(const FormControl& c) {
  return {twips_to_screen_pixels(c.left.value_or(0)), twips_to_screen_pixels(c.top.value_or(0)),
          twips_to_screen_pixels(c.width.value_or(0)), twips_to_screen_pixels(c.height.value_or(0))};
}

QLabel* text_label(QWidget* parent, const FormControl& c, const QString& text, bool bold) {
  auto* label = new QLabel(text, parent);
  QFont font("Arial");
  font.setPointSizeF(c.font_size.value_or(8));
  font.setBold(bold);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(kLabelColour.name()));
  label->setGeometry(splash_rect(c));
  return label;
}

std::unique_ptr<QWidget> build_window() {
  FormLayout form = splash_layout();
  fix_form_fonts(form);
  auto w = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
  w->setWindowTitle(kCaption);
  // Closing the splash must not count as closing the program's last window.
  w->setAttribute(Qt::WA_QuitOnClose, false);
  w->setFixedSize(twips_to_screen_pixels(form.width), twips_to_screen_pixels(form.height));
  auto* bg = new QLabel(w.get());
  bg->setObjectName("BG");
  bg->setScaledContents(true);
  bg->setPixmap(QPixmap::fromImage(splash_picture()));
  if (const FormControl* c = find(form, "BG")) bg->setGeometry(splash_rect(*c));
  if (const FormControl* c = find(form, "Label2")) text_label(w.get(), *c, "Loading, Standby...", true);
  if (const FormControl* c = find(form, "Label1"))
    text_label(w.get(), *c, QString::fromStdString(program_version_text()), false);
  return w;
}

// The start-up goes on without the event loop: the splash is painted here,
// once the window system shows it (bounded, should it never show).
void paint_now(QWidget* w) {
  w->show();
  QElapsedTimer waited;
  waited.start();
  while (!(w->windowHandle() != nullptr && w->windowHandle()->isExposed()) && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  w->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

std::string version_text(int major, int minor, int revision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Version - %d.%d.%04d", major, minor, revision);
  return buf;
}

std::string program_version_text() { return version_text(NC_VERSION_MAJOR, NC_VERSION_MINOR, NC_VERSION_REVISION); }

FormLayout splash_layout() {
  FormLayout f;
  f.width = kPictureW * kSplashTwipsPerPixel;
  f.height = kPictureH * kSplashTwipsPerPixel;
  FormControl bg{"BG", ControlKind::picture_box, f.width, f.height, 0.0, 0.0, f.height, f.width, 8.0, {}};
  FormControl loading{"Label2", ControlKind::other, 4200.0, 360.0, 2160.0, 300.0, {}, {}, 12.0, {}};
  FormControl version{"Label1", ControlKind::other, 4200.0, 300.0, 2520.0, 300.0, {}, {}, 9.0, {}};
  f.controls = {bg, loading, version};
  return f;
}

QImage splash_picture() {
  QImage img(kPictureW, kPictureH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Dusk sky over a dark ground.
  QLinearGradient sky(0, 0, 0, 130);
  sky.setColorAt(0, QColor(12, 28, 64));
  sky.setColorAt(0.7, QColor(52, 86, 140));
  sky.setColorAt(1, QColor(214, 140, 82));
  p.fillRect(0, 0, kPictureW, 130, sky);
  QLinearGradient ground(0, 130, 0, kPictureH);
  ground.setColorAt(0, QColor(34, 38, 44));
  ground.setColorAt(1, QColor(10, 12, 16));
  p.fillRect(0, 130, kPictureW, kPictureH - 130, ground);
  // Runway in perspective with its centre line.
  QPainterPath runway;
  runway.moveTo(150, 130);
  runway.lineTo(170, 130);
  runway.lineTo(250, 200);
  runway.lineTo(70, 200);
  runway.closeSubpath();
  p.fillPath(runway, QColor(58, 60, 66));
  p.setPen(QPen(QColor(230, 230, 230), 1.5, Qt::DashLine));
  p.drawLine(QPointF(160, 131), QPointF(160, 200));
  // A dark band under the labels.
  p.fillRect(QRectF(20, 140, kPictureW - 40, 52), QColor(0, 0, 0, 150));
  // A twin turboprop climbing out, seen from below.
  p.save();
  p.translate(268, 82);
  p.scale(0.7, 0.7);
  p.rotate(-12);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(236, 238, 242));
  p.drawRoundedRect(QRectF(-46, -5, 92, 10), 5, 5);   // fuselage
  p.drawRect(QRectF(-8, -40, 14, 80));                 // wing
  p.drawRect(QRectF(-44, -13, 6, 26));                 // tailplane
  p.setBrush(QColor(180, 184, 192));
  p.drawEllipse(QRectF(-2, -24, 14, 6));               // engines
  p.drawEllipse(QRectF(-2, 18, 14, 6));
  p.restore();
  // Title.
  QFont title("Arial");
  title.setPixelSize(26);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QRect(0, 10, kPictureW, 32), Qt::AlignHCenter, "FMC");
  QFont sub("Arial");
  sub.setPixelSize(12);
  p.setFont(sub);
  p.setPen(QColor(200, 214, 236));
  p.drawText(QRect(0, 40, kPictureW, 18), Qt::AlignHCenter, "Flight Management Computer");
  p.end();
  return img;
}

void load_splash() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  unload_splash();
  window_slot() = build_window().release();
}

void show_splash() {
  if (QWidget* w = window_slot()) paint_now(w);
}

void show_splash_at(int left, int top, int width, int height) {
  QWidget* w = window_slot();
  if (w == nullptr) return;
  // Inside the pop-up: no frame, not a window of its own in the task list,
  // and still the splash (never taken for the CDU's form).
  w->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  w->setFixedSize(std::max(1, width), std::max(1, height));
  w->move(left, top);
  paint_now(w);
}

void splash_size(int& width, int& height) {
  const FormLayout form = splash_layout();
  width = twips_to_screen_pixels(form.width);
  height = twips_to_screen_pixels(form.height);
}

void unload_splash() {
  delete window_slot();
  window_slot() = nullptr;
}

QWidget* splash_window() { return window_slot(); }

QImage render_splash() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  auto w = build_window();
  return w->grab().toImage();
}

}  // namespace nc::extras
