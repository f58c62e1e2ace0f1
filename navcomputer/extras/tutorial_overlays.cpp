#include "navcomputer/extras/tutorial_overlays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>
#include <memory>

#include "navcomputer/extras/overlay.h"
#include "navcomputer/extras/sound_channels.h"
#include "navcomputer/extras/tutorial.h"
#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/input/key_services.h"
#include "platform/runtime/errors.h"
#include "platform/winsys/name_text.h"
#include "platform/winsys/services.h"

namespace nc::extras {

namespace {

std::function<QWidget*()>& host_slot() {
  static std::function<QWidget*()> host;
  return host;
}

struct Chooser {
  OverlayPanel panel{"tut_form",
                     {{"Label1", "FMC Tutorials", 2610, 345, 2085, 360, kOverlayBlack, 14.25, true},
                      {"Label2", "FMC Tutorials", 2580, 315, 2085, 360, kOverlayWhite, 14.25, true},
                      {"Label3", "Select a Tutorial from the List", 225, 1095, 3345, 225, kOverlayWhite, 8.25, false},
                      {"Label5", "START", 1800, 1830, 1245, 435, kOverlayBlack, 18, true},
                      {"lbl_start", "START", 1770, 1800, 1245, 435, kOverlayCyan, 18, true},
                      {"Label7", "EXIT", 3840, 2460, 870, 435, kOverlayBlack, 18, true},
                      {"lbl_exit", "EXIT", 3810, 2430, 870, 435, kOverlayWhite, 18, true},
                      {"Label4", "Do not show this screen again", 525, 2633, 3345, 225, kOverlayWhite, 8.25, false}}};
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  std::string start_tag;
};

struct Question {
  OverlayPanel panel{"tut_end_form",
                     {{"Label1", "No tutorial activity.  Do you wish to end the tutorial?", 180, 1065, 4485, 990,
                       kOverlayBlack, 14.25, true},
                      {"Label2", "No tutorial activity.  Do you wish to end the tutorial?", 158, 1035, 4485, 990,
                       kOverlayWhite, 14.25, true},
                      {"lbl_yes", "YES", 912, 2280, 1170, 435, kOverlayCyan, 18, true},
                      {"lbl_no", "NO", 2719, 2280, 1170, 435, kOverlayCyan, 18, true}}};
};

std::unique_ptr<Chooser> g_chooser;
std::unique_ptr<Question> g_question;

bool is_background(const std::string& name) { return name == "BG" || name == "Label1" || name == "Label2"; }

void chooser_move(Chooser& c, const std::string& name) {
  OverlayPanel& p = c.panel;
  if (is_background(name)) {
    p.show_default_cursor();
    p.set_colour("lbl_start", kOverlayCyan);
    p.set_colour("lbl_exit", kOverlayWhite);
  } else if (name == "lbl_start") {
    if (c.start_tag == "1") {
      p.show_hand_cursor();
      p.set_colour("lbl_start", kOverlayYellow);
    }
    p.set_colour("lbl_exit", kOverlayWhite);
  } else if (name == "lbl_exit") {
    p.show_hand_cursor();
    p.set_colour("lbl_exit", kOverlayYellow);
    p.set_colour("lbl_start", kOverlayCyan);
  }
}

void chooser_click(Chooser& c, const std::string& name) {
  if (name == "lbl_start") {
    if (c.start_tag != "1") return;
    // The lesson listed in that row, by its file.
    const int row = c.combo->currentIndex();
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < g_tutorial.lesson_files.size();
    const std::filesystem::path file = listed ? g_tutorial.lesson_files[static_cast<std::size_t>(row)] : std::filesystem::path();
    const std::string lesson = ws::name_text(c.combo->currentText().toStdString());
    c.panel.close();
    if (listed) start_tutorial_file(file);
    else start_tutorial(lesson);
  } else if (name == "lbl_exit") {
    c.panel.close();
    tutorial_timer().stop();
  }
}

Chooser& chooser() {
  if (!g_chooser) {
    g_chooser = std::make_unique<Chooser>();
    Chooser& c = *g_chooser;
    // The lesson list: its text names the lesson to start, so it is not editable.
    c.combo = new QComboBox;
    c.combo->setEditable(false);
    c.combo->setStyleSheet(
        "QComboBox { color: white; background: rgb(0, 0, 64); border: 1px solid rgb(96, 104, 128); padding-left: 3px; }"
        "QComboBox QAbstractItemView { color: white; background: rgb(0, 0, 64);"
        " selection-background-color: rgb(0, 64, 160); }");
    c.panel.place(c.combo, "tut_Combo", 225, 1335, 4350, 330);
    // Unchecked when loaded, whatever Hide_Tutorials holds.
    c.check = new QCheckBox;
    c.check->setChecked(false);
    c.panel.place(c.check, "tut_Check", 210, 2640, 210, 210);
    QObject::connect(c.check, &QCheckBox::clicked, [](bool checked) {
      g_settings.Hide_Tutorials = checked ? 1 : 0;
      if (key_services().write_config) key_services().write_config();
    });
    c.panel.on_move = [&c](const std::string& n) { chooser_move(c, n); };
    c.panel.on_click = [&c](const std::string& n) { chooser_click(c, n); };
  }
  return *g_chooser;
}

void reset_question_colours(OverlayPanel& p) {
  p.set_colour("lbl_yes", kOverlayCyan);
  p.set_colour("lbl_no", kOverlayCyan);
}

Question& question() {
  if (!g_question) {
    g_question = std::make_unique<Question>();
    OverlayPanel& p = g_question->panel;
    reset_question_colours(p);
    p.on_move = [&p](const std::string& name) {
      if (is_background(name)) {
        p.show_default_cursor();
        reset_question_colours(p);
      } else if (name == "lbl_yes" || name == "lbl_no") {
        p.show_hand_cursor();
        p.set_colour(name, kOverlayYellow);
      }
    };
    p.on_click = [&p](const std::string& name) {
      if (name == "lbl_yes") {
        try {
          sound_engine().StopDXSound(9);
        } catch (const rt::RuntimeError&) {
          // A failing sound device does not keep the lesson going.
        }
        p.close();
        end_tutorial();
      } else if (name == "lbl_no") {
        p.close();
        resume_tutorial();
      }
    };
  }
  return *g_question;
}

}  // namespace

void set_overlay_host(std::function<QWidget*()> host) { host_slot() = std::move(host); }

QWidget* overlay_host() { return host_slot() ? host_slot()() : cdu_view_widget(); }

OverlayPanel& tut_form() { return chooser().panel; }
OverlayPanel& tut_end_form() { return question().panel; }
QComboBox* tut_combo() { return chooser().combo; }
QCheckBox* tut_check() { return chooser().check; }
bool tut_start_enabled() { return chooser().start_tag == "1"; }

void fill_tutorial_list(const std::vector<std::string>& lessons) {
  Chooser& c = chooser();
  c.combo->clear();
  for (const std::string& l : lessons) c.combo->addItem(QString::fromStdString(ws::utf8_from_1252(l)));
  if (lessons.empty()) return;
  c.combo->setCurrentIndex(0);
  c.panel.set_colour("lbl_start", kOverlayCyan);
  c.start_tag = "1";
  c.panel.set_colour("lbl_exit", kOverlayWhite);
}

void show_tut_form() { tut_form().show_over(overlay_host()); }
void show_tut_end_form() { tut_end_form().show_over(overlay_host()); }

void unload_tutorial_overlays() {
  g_chooser.reset();
  g_question.reset();
}

}  // namespace nc::extras
