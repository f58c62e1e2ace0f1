// The key-script runner's "tutorial" command, for walking lessons on the
// running CDU:
//   tutorial start LESSON...      START on the chooser with that lesson
//   tutorial follow [N]           presses the expected key of the next N steps
//                                 (all by default) as the pilot would; a
//                                 step that does not move on fails
//   tutorial click CONTROL        a click on a panel control (lbl_start,
//                                 lbl_exit, lbl_yes, lbl_no, tut_Check)
//   tutorial expect running|idle|chooser|question|step N
//   tutorial png FILE             the CDU view with its panels
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <ostream>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/extras/tutorial.h"
#include "navcomputer/extras/tutorial_overlays.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/script_commands.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/windows.h"

namespace nc::extras {

namespace {

using Result = ScriptCommandResult;

void send(QWidget* w, QEvent::Type type, QPointF at) {
  const bool press = type == QEvent::MouseButtonPress;
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    ws::PumpMessages();
  }
}

void click(QWidget* w, QPointF at) {
  send(w, QEvent::MouseButtonPress, at);
  send(w, QEvent::MouseButtonRelease, at);
}

const CduKeyRecord* key_of(const std::string& name) {
  for (const CduKeyRecord& k : nav_database().cdu_keys) {
    const std::string image(rt::trim(k.image_name.view()));
    if (image != "Null" && (rt::iequals(image, rt::trim(name)) || rt::iequals(rt::trim(k.key_name.view()), rt::trim(name))))
      return &k;
  }
  return nullptr;
}

Result follow(std::size_t count, std::ostream& out) {
  QWidget* view = cdu_view_widget();
  if (!view) {
    out << "tutorial follow: no CDU window\n";
    return Result::failed;
  }
  for (std::size_t i = 0; i < count && g_cdu.tutorial_active; ++i) {
    const auto& t = g_tutorial;
    if (t.step < 0 || t.step >= t.last()) {
      out << "tutorial follow: the lesson has no step " << t.step + 1 << "\n";
      return Result::failed;
    }
    const TutorialStep& s = t.steps[static_cast<std::size_t>(t.step)];
    const CduKeyRecord* k = key_of(s.key);
    if (!k) {
      out << "tutorial follow: step " << t.step + 1 << " names no key: " << s.key << "\n";
      return Result::failed;
    }
    const std::int16_t before = t.step;
    const double sc = g_settings.window_scale;
    click(view, QPointF((k->x + k->w / 2.0) * sc, (k->y + k->h / 2.0) * sc));
    if (g_cdu.tutorial_active && t.step == before) {
      out << "tutorial follow: step " << before + 1 << " (" << rt::trim(s.key) << " on page " << s.page
          << ") did not move on; page " << g_frame.current_page << ", scratchpad \"" << g_frame.scratchpad << "\"\n";
      return Result::failed;
    }
  }
  return Result::done;
}

std::string rest(const std::vector<std::string>& words, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < words.size(); ++i) s += (i > from ? " " : "") + words[i];
  return s;
}

Result tutorial_command(const std::vector<std::string>& words, std::ostream& out) {
  if (words.empty() || !rt::iequals(words[0], "tutorial")) return Result::unknown;
  const std::string verb = words.size() > 1 ? rt::to_lower(words[1]) : std::string();
  if (verb == "start" && words.size() > 2) {
    const std::string lesson = rest(words, 2);
    if (!show_tutorial_chooser()) {
      out << "tutorial start: no lessons\n";
      return Result::failed;
    }
    const int index = tut_combo()->findText(QString::fromStdString(lesson));
    if (index < 0) {
      out << "tutorial start: no lesson \"" << lesson << "\"\n";
      return Result::failed;
    }
    tut_combo()->setCurrentIndex(index);
    QLabel* start = tut_form().label("lbl_start");
    click(start, start->rect().center());
    return g_cdu.tutorial_active ? Result::done : Result::failed;
  }
  if (verb == "follow") {
    std::size_t n = static_cast<std::size_t>(-1);
    if (words.size() > 2) n = static_cast<std::size_t>(std::stoul(words[2]));
    return follow(n, out);
  }
  if (verb == "click" && words.size() == 3) {
    OverlayPanel& panel = words[2] == "lbl_yes" || words[2] == "lbl_no" ? tut_end_form() : tut_form();
    QWidget* w = words[2] == "tut_Check" ? static_cast<QWidget*>(tut_check()) : panel.label(words[2]);
    if (!w) return Result::unknown;
    click(w, w->rect().center());
    return Result::done;
  }
  if (verb == "expect" && words.size() > 2) {
    const std::string what = rt::to_lower(words[2]);
    bool ok = false;
    if (what == "running") ok = g_cdu.tutorial_active;
    else if (what == "idle") ok = !g_cdu.tutorial_active;
    else if (what == "chooser") ok = tut_form().is_shown();
    else if (what == "question") ok = tut_end_form().is_shown();
    else if (what == "step" && words.size() > 3) ok = std::to_string(g_tutorial.step + 1) == words[3];
    else return Result::unknown;
    if (!ok) out << "tutorial expect " << rest(words, 2) << " does not hold (step " << g_tutorial.step + 1 << ")\n";
    return ok ? Result::done : Result::failed;
  }
  if (verb == "png" && words.size() == 3) {
    QWidget* view = cdu_view_widget();
    if (!view || !view->grab().save(QString::fromStdString(words[2]), "PNG")) {
      out << "tutorial png: cannot write " << words[2] << "\n";
      return Result::failed;
    }
    return Result::done;
  }
  return Result::unknown;
}

}  // namespace

void install_tutorial_script_command() {
  static const bool registered = [] {
    register_script_command(tutorial_command);
    return true;
  }();
  (void)registered;
}

}  // namespace nc::extras
