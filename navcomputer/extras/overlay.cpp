/*
 * Builds and runs a panel laid over the CDU face: a picture widget with text labels, both measured
 * in twips. Construction scales a form description, turns it into widgets under a hidden holder,
 * and puts them under one event filter that maps each widget to its name. Opening moves the
 * picture into the CDU view and closing moves it back, so its parent widget tells an open panel
 * from a closed one. Labels and placed controls are children of the picture and travel with it.
 */
#include "navcomputer/extras/overlay.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "platform/gfx/font_map.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/paths.h"

namespace nc::extras {

namespace {

std::filesystem::path& folder_slot() {
  static std::filesystem::path folder;
  return folder;
}

// Shown when the image set has no "fmcexit.bmp".
const QColor kPlainPanel(18, 22, 32);

// BG: the panel's picture, or a plain dark panel without one.  It takes
// every mouse event, so nothing reaches the CDU face beneath.
class PanelPicture : public QWidget {
 public:
  explicit PanelPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("BG");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
  }
  void set_picture(QPixmap pixmap) {
    picture_ = std::move(pixmap);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (picture_.isNull()) p.fillRect(rect(), kPlainPanel);
    else p.drawPixmap(rect(), picture_);
  }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }

 private:
  QPixmap picture_;
};

}  // namespace

void set_extras_program_folder(std::filesystem::path folder) { folder_slot() = std::move(folder); }

std::filesystem::path extras_program_folder() {
  if (!folder_slot().empty()) return folder_slot();
  return ws::started_program_folder();
}

QCursor hand_cursor() {
  const std::filesystem::path file = image_set_file("Hand.cur");
  if (!file.empty()) {
    if (const auto c = cursor_from_file(file)) return *c;
  }
  return QCursor(Qt::PointingHandCursor);
}

std::filesystem::path image_set_file(std::string_view file) {
  // With the setting " Blue " the set is "Blue" and the folder "Images.Blue". Both names are
  // checked before either is joined to a path, and a failure gives an empty path, which the
  // callers here test before loading.
  const std::string set(rt::trim(g_settings.ImageFolder));
  if (!ws::is_safe_name(set) || !ws::is_safe_name(file)) return {};
  const auto folder = ws::join_name(extras_program_folder(), "Images." + set);
  if (!folder) return {};
  return ws::join_name(*folder, file).value_or(std::filesystem::path{});
}

struct OverlayPanel::Impl : QObject {
  OverlayPanel& owner;
  std::string form_name;
  float ratio = 1.0f;
  std::unique_ptr<QWidget> holder;  // the panel's own form, never shown
  // BG and its labels go with the CDU view if it is deleted while they show.
  QPointer<PanelPicture> bg;
  std::map<std::string, QPointer<QLabel>, std::less<>> labels;
  std::map<QObject*, std::string> names;

  explicit Impl(OverlayPanel& o) : owner(o) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    const auto it = names.find(watched);
    if (it == names.end()) return false;
    // BG and the labels are the panel's own; their mouse events end here, since a label would
    // otherwise hand them on to BG. A control from place() under a name of its own only has its
    // moves reported, so its presses and releases still reach it.
    const bool own = watched == bg || labels.contains(it->second);
    if (e->type() == QEvent::MouseMove) {
      // A move handed on by a control of BG was reported by that control.
      if (watched == bg && bg->childAt(static_cast<QMouseEvent*>(e)->position().toPoint())) return false;
      if (owner.on_move) owner.on_move(it->second);
      return own;
    }
    if (e->type() == QEvent::MouseButtonRelease && own) {
      auto* m = static_cast<QMouseEvent*>(e);
      auto* w = static_cast<QWidget*>(watched);
      // A click counts on release, and only if the pointer is still inside the widget: Qt sends
      // the release to the widget that was pressed, so dragging off it cancels the click.
      if (m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint()) && owner.on_click) {
        const std::string name = it->second;
        owner.on_click(name);
      }
      return true;
    }
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && own) return true;
    return false;
  }

  // Expects twips already multiplied by the panel's ratio, which cancels the dpi: at 120 dpi, 4800
  // x 0.8 = 3840 twips, and 3840 x 120 / 1440 = 320 pixels, the same as at 96 dpi. Each value is
  // rounded by itself.
  QRect pixels(double left, double top, double width, double height) const {
    return {twips_to_screen_pixels(left), twips_to_screen_pixels(top), twips_to_screen_pixels(width),
            twips_to_screen_pixels(height)};
  }

  void watch(QWidget* w, std::string name) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
    names[w] = std::move(name);
  }
};

OverlayPanel::OverlayPanel(std::string form_name, std::vector<OverlayLabel> labels)
    : impl_(std::make_unique<Impl>(*this)) {
  impl_->form_name = std::move(form_name);
  // The form's design, rescaled for the screen when it loads.
  FormLayout form;
  form.width = kOverlayWidthTwips;
  form.height = kOverlayHeightTwips;
  // The values run width, height, top, left, with top before left. BG must stay the first control:
  // the code below takes it from front() and finds label i at index i + 1.
  form.controls.push_back({"BG", ControlKind::picture_box, kOverlayWidthTwips, kOverlayHeightTwips, 0.0, 0.0,
                           kOverlayHeightTwips, kOverlayWidthTwips, {}, {}});
  for (const OverlayLabel& l : labels)
    form.controls.push_back({l.name, ControlKind::other, l.width, l.height, l.top, l.left, {}, {}, l.points, {}});
  // Sets the global screen_dpi and dpi_ratio as well as scaling the form, so it must run before
  // the ratio is saved and before pixels() is used.
  fix_form_fonts(form);
  impl_->ratio = dpi_ratio;

  impl_->holder = std::make_unique<QWidget>();
  impl_->holder->setObjectName(QString::fromStdString(impl_->form_name));
  impl_->holder->setAttribute(Qt::WA_DontShowOnScreen);
  impl_->bg = new PanelPicture(impl_->holder.get());
  const FormControl& bgc = form.controls.front();
  impl_->bg->setGeometry(impl_->pixels(0, 0, *bgc.width, *bgc.height));
  const std::filesystem::path picture = image_set_file("fmcexit.bmp");
  if (!picture.empty()) impl_->bg->set_picture(picture_from_file(picture));
  impl_->watch(impl_->bg, "BG");

  for (std::size_t i = 0; i < labels.size(); ++i) {
    const OverlayLabel& l = labels[i];
    const FormControl& c = form.controls[i + 1];
    auto* label = new QLabel(l.text, impl_->bg);
    label->setObjectName(QString::fromStdString(l.name));
    label->setGeometry(impl_->pixels(*c.left, *c.top, *c.width, *c.height));
    // The form scaling shrank the points by 96 / dpi and this factor undoes it: 8.25 at 120 dpi
    // becomes 6.6, then 6.6 x 1.25 = 8.25 again.
    label->setFont(gfx::make_font("Arial", *c.font_size * screen_dpi / 96.0, gfx::style_bold));
    label->setAlignment(l.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    impl_->labels[l.name] = label;
    set_colour(l.name, l.colour);
    impl_->watch(label, l.name);
  }
}

OverlayPanel::~OverlayPanel() {
  // BG may sit in the CDU view: take it down first, unwatched.
  if (impl_->bg) {
    impl_->bg->removeEventFilter(impl_.get());
    for (QObject* child : impl_->bg->findChildren<QObject*>()) child->removeEventFilter(impl_.get());
  }
  impl_->names.clear();
  // Takes the labels and placed controls along as BG's children. Qt also removes BG from its
  // parent, so the holder does not delete it a second time.
  delete impl_->bg.data();
  impl_->holder.reset();
}

QWidget* OverlayPanel::bg() const { return impl_->bg.data(); }

QLabel* OverlayPanel::label(std::string_view name) const {
  const auto it = impl_->labels.find(name);
  return it == impl_->labels.end() ? nullptr : it->second.data();
}

void OverlayPanel::set_colour(std::string_view name, const QColor& colour) {
  if (QLabel* l = label(name)) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
  }
}

QColor OverlayPanel::colour(std::string_view name) const {
  const QLabel* l = label(name);
  return l ? l->palette().color(QPalette::WindowText) : QColor();
}

void OverlayPanel::place(QWidget* control, std::string name, double left, double top, double width, double height) {
  const double r = impl_->ratio;
  if (!impl_->bg) return;
  control->setParent(impl_->bg);
  control->setGeometry(impl_->pixels(left * r, top * r, width * r, height * r));
  impl_->watch(control, std::move(name));
}

void OverlayPanel::show_over(QWidget* cdu) {
  if (!cdu) cdu = cdu_view_widget();
  if (!cdu || !impl_->bg) return;
  QWidget* bg = impl_->bg;
  // setParent() hides the widget, so show() has to follow. A call while the panel is already open
  // just centres and raises it again.
  if (bg->parentWidget() != cdu) bg->setParent(cdu);
  bg->move(cdu->width() / 2 - bg->width() / 2, cdu->height() / 2 - bg->height() / 2);
  bg->show();
  bg->raise();
}

void OverlayPanel::close() {
  show_default_cursor();
  // Reparenting also hides BG, and the holder is never shown, so the panel stays out of sight
  // until show_over().
  if (impl_->bg && impl_->bg->parentWidget() != impl_->holder.get()) impl_->bg->setParent(impl_->holder.get());
  render_cdu(true);
}

// True even while the CDU window itself is hidden: isVisibleTo() leaves the parent's own
// visibility out of account.
bool OverlayPanel::is_shown() const {
  return impl_->bg && impl_->bg->parentWidget() != impl_->holder.get() &&
         impl_->bg->isVisibleTo(impl_->bg->parentWidget());
}

void OverlayPanel::show_hand_cursor() {
  if (!impl_->bg) return;
  impl_->bg->setCursor(hand_cursor());
}

void OverlayPanel::show_default_cursor() {
  if (impl_->bg) impl_->bg->unsetCursor();
}

}  // namespace nc::extras
