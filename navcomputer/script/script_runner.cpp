#include "navcomputer/script/script_runner.h"

#include "platform/runtime/terminal_text.h"

#include "navcomputer/core/script_commands.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

#include "navcomputer/app/app.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/app/cdu_window.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/link/link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/script/memory_host.h"
#include "navcomputer/script/named_values.h"
#include "navcomputer/script/screen_text.h"
#include "navcomputer/script/text_overlap.h"
#include "platform/runtime/fixed_text.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"

namespace nc::script {

namespace {

// Key names that name one key of the face.
constexpr std::string_view kKeyNames[] = {
    "1L",   "2L",  "3L",   "4L",     "5L",      "6L",   "1R",   "2R",   "3R",  "4R",  "5R",  "6R",  "EXEC", "CLR",
    "INITREF", "RTE", "LEGS", "DEPARR", "DIRINIT", "PROG", "FIX", "HOLD", "PREV", "NEXT", "BRT", "DIM", "CLB", "CRZ",
    "DES", "N1LIMIT",
};

const CduKeyRecord* find_key(std::string_view key) {
  const auto& keys = nav_database().cdu_keys;
  bool by_name = false;
  for (std::string_view n : kKeyNames) by_name = by_name || rt::iequals(n, key);
  for (const CduKeyRecord& k : keys) {
    if (k.w <= 0 || k.h <= 0) continue;
    if (by_name ? rt::iequals(rt::trim(k.key_name.view()), key) : rt::iequals(rt::trim(k.image_name.view()), key))
      return &k;
  }
  return nullptr;
}

// The first pixel of the design rectangle (x1, y1)-(x2, y2) that is not the
// screen's background, in design units; none when all are.
std::optional<QPoint> first_lit_pixel(const QImage& image, int x1, int y1, int x2, int y2) {
  const double s = g_settings.window_scale;
  const QRgb background = qRgb(13, 13, 13);
  const int px1 = std::max(0, static_cast<int>(x1 * s)), py1 = std::max(0, static_cast<int>(y1 * s));
  const int px2 = std::min(image.width(), static_cast<int>(x2 * s)), py2 = std::min(image.height(), static_cast<int>(y2 * s));
  for (int y = py1; y < py2; ++y)
    for (int x = px1; x < px2; ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
        return QPoint(static_cast<int>(x / s), static_cast<int>(y / s));
  return std::nullopt;
}

std::string type_key_for(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return std::string(1, c);
  if (c >= '0' && c <= '9') return std::string("Num") + c;
  switch (c) {
    case ' ': return "Space";
    case '/': return "Slash";
    case '.': return "Dot";
    case '-': return "PlusMin";
    default: return {};
  }
}

std::optional<long long> integer(std::string_view s) {
  long long v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// To the face itself, whatever lies over it; or, `as_window`, to what the
// window would hand the event to (a menu or a panel over the face).
void send_mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held, bool as_window = false) {
  QWidget* view = cdu_view_widget();
  if (!view) return;
  if (as_window) return send_view_mouse(view, type, at, button, held);
  QMouseEvent e(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &e);
}

QPointF key_centre(const CduKeyRecord& k) {
  const double s = g_settings.window_scale;
  return {(k.x + k.w / 2.0) * s, (k.y + k.h / 2.0) * s};
}

// Everything after the first `n` words of a line, as written.
std::string after_words(const std::string& line, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t w = 0; w < n; ++w) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return {};
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return {};
  }
  i = line.find_first_not_of(" \t", i);
  return i == std::string::npos ? std::string() : line.substr(i);
}

}  // namespace

void ScriptRunner::settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    ws::PumpMessages();
  }
}

void ScriptRunner::wait(long long ms) {
  if (!o_.real_clock) {
    ws::AdvanceClock(ms);
  } else {
    const std::int64_t end = ws::clock().monotonicMs() + ms;
    for (std::int64_t now = ws::clock().monotonicMs(); now < end; now = ws::clock().monotonicMs()) {
      ws::WaitMessages(static_cast<int>(std::min<std::int64_t>(end - now, 20)));
      QCoreApplication::processEvents();
    }
  }
  settle();
}

std::span<const std::byte> ScriptRunner::gauge_block(blocks::BlockId id) const {
  if (o_.host) return o_.host->block(id);
  if (const GaugeLink* link = program_link(); link && link->block(id).view && !link->block(id).view_unmapped)
    return {link->block(id).view, blocks::spec(id).size};
  return g_read.bytes(id);
}

void ScriptRunner::fail(const std::string& what) {
  *o_.out << "FAIL line " << line_no_ << ": " << rt::terminal_safe(what) << "\n";
  tell("FAIL", what);
  failed_ = true;
}

// Standard error names the script and the line, as a compiler's message does.
void ScriptRunner::tell(const char* kind, const std::string& what) {
  if (!o_.err) return;
  *o_.err << rt::terminal_safe(o_.source.empty() ? std::string("script") : o_.source) << ":" << line_no_ << ": " << kind
          << " " << rt::terminal_safe(what) << "\n";
  o_.err->flush();
}

bool ScriptRunner::refuse(const std::string& what) {
  error_ = what;
  return false;
}

void ScriptRunner::print_screen(const std::string& label) {
  *o_.out << "--- " << label << "\n";
  for (const std::string& l : screen_lines(cdu_text().texts())) *o_.out << l << "\n";
}

// No two texts of a page stand over one another, in any state a script
// puts it in: each pair that does fails once, where it is first seen.
void ScriptRunner::check_overlaps() {
  static const BoxOfText boxes = screen_boxes();
  const std::string page = "page " + std::to_string(g_frame.current_page) + ": ";
  for (const std::string& pair : overlapping_texts(cdu_text().texts(), boxes))
    if (overlaps_reported_.insert(page + pair).second) fail("texts overlap on " + page + pair);
}

bool ScriptRunner::key_command(const std::string& verb, const std::vector<std::string>& words) {
  if (words.size() < 2) return refuse(verb + ": no key");
  const CduKeyRecord* k = find_key(words[1]);
  if (!k) return refuse("unknown key: " + words[1]);
  const QPointF at = key_centre(*k);
  send_mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  settle();
  if (verb == "hold") {
    const auto ms = words.size() > 2 ? integer(words[2]) : std::nullopt;
    if (!ms || *ms < 0) return refuse("hold: no time in ms");
    wait(*ms);
    // A picture of the held key when asked for.
    if (words.size() > 3 && !command({"png", words[3]}, "png " + words[3])) return false;
  }
  send_mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  if (verb == "dblclick") {
    send_mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  settle();
  return true;
}

bool ScriptRunner::command(const std::vector<std::string>& words, const std::string& line) {
  const std::string verb = rt::to_lower(words[0]);
  const std::size_t n = words.size();
  // A key name alone presses it, also where it shares its name with a
  // command (HOLD).
  if (n == 1 && find_key(words[0])) return key_command("press", {"press", words[0]});
  if (verb == "press" || verb == "hold" || verb == "dblclick") return key_command(verb, words);
  if (verb == "type") {
    const std::string text = after_words(line, 1);
    for (char c : text) {
      const std::string key = type_key_for(c);
      if (key.empty()) return refuse(std::string("type: no key for '") + c + "'");
      if (!key_command("press", {"press", key})) return false;
    }
    return true;
  }
  if (verb == "click" || verb == "mouse") {
    const auto x = n > 2 ? integer(words[1]) : std::nullopt, y = n > 2 ? integer(words[2]) : std::nullopt;
    if (!x || !y) return refuse(verb + ": X Y in design units");
    Qt::MouseButton b = Qt::LeftButton;
    if (n > 3) {
      if (rt::iequals(words[3], "right")) b = Qt::RightButton;
      else if (rt::iequals(words[3], "middle")) b = Qt::MiddleButton;
      else return refuse("click: unknown button " + words[3]);
    }
    const double s = g_settings.window_scale;
    const QPointF at(static_cast<double>(*x) * s, static_cast<double>(*y) * s);
    const bool as_window = verb == "mouse";
    send_mouse(QEvent::MouseButtonPress, at, b, b, as_window);
    settle();
    send_mouse(QEvent::MouseButtonRelease, at, b, Qt::NoButton, as_window);
    settle();
    return true;
  }
  if (verb == "pc") {
    if (n < 2) return refuse("pc: no key");
    if (!key_services().press_pc_key) return refuse("pc: the PC keyboard is not built yet");
    if (!key_services().press_pc_key(words[1], n > 2 && rt::iequals(words[2], "shift")))
      return refuse("pc: unknown key " + words[1]);
    settle();
    return true;
  }
  if (verb == "scrolllock") {
    if (n < 2 || !(rt::iequals(words[1], "on") || rt::iequals(words[1], "off"))) return refuse("scrolllock on|off");
    // The script holds the key from now on, whatever the display's indicator says.
    scroll_lock_source() = nullptr;
    set_scroll_lock(rt::iequals(words[1], "on"));
    return true;
  }
  if (verb == "wait" || verb == "cycles") {
    const auto v = n > 1 ? integer(words[1]) : std::nullopt;
    if (!v || *v < 0) return refuse(verb + ": a number");
    wait(verb == "wait" ? *v : *v * 500);
    return true;
  }
  if (verb == "state") {
    if (n < 2) return refuse("state NAME VALUE");
    std::string error;
    if (!set_value(words[1], after_words(line, 2), error)) return refuse(error);
    return true;
  }
  if (verb == "set") {
    if (n < 4) return refuse("set BLOCK FIELD VALUE");
    const auto id = find_block(words[1]);
    if (!id) return refuse("unknown block: " + words[1]);
    if (!o_.host) return refuse("set: only with the built-in gauge side");
    std::string error;
    if (!set_block_field(o_.host->block(*id), *id, words[2], after_words(line, 3), error)) return refuse(error);
    o_.host->mark_changed_by_gauge(*id);
    return true;
  }
  if (verb == "refused") return refused_command(words);
  if (verb == "undermessage") return under_message_command(words);
  auto block_bytes = [this](blocks::BlockId id) { return gauge_block(id); };
  if (verb == "show") {
    if (n == 2) {
      const auto v = get_value(words[1]);
      if (!v) return refuse("unknown name: " + words[1]);
      *o_.out << words[1] << " = " << *v << "\n";
      return true;
    }
    const auto id = n == 3 ? find_block(words[1]) : std::nullopt;
    if (!id) return refuse("show NAME or show BLOCK FIELD");
    const auto v = get_block_field(block_bytes(*id), *id, words[2]);
    if (!v) return refuse("unknown field: " + words[2]);
    *o_.out << words[1] << " " << words[2] << " = " << *v << "\n";
    return true;
  }
  if (verb == "screen") {
    print_screen(after_words(line, 1));
    return true;
  }
  if (verb == "png" || verb == "window") {
    // png: the CDU picture; window: the window as it shows, with the panels
    // laid over the face (menu, help text, overlays).
    if (n < 2) return refuse(verb + " FILE");
    const QImage* image = cdu_view_picture();
    if (!image) return refuse(verb + ": no CDU window");
    const QImage shown = verb == "window" ? cdu_view_widget()->grab().toImage() : *image;
    std::filesystem::path file = o_.png_dir.empty() ? std::filesystem::path(words[1]) : o_.png_dir / words[1];
    std::error_code made;  // a folder that cannot be made is told by the failed save
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
    if (!shown.save(QString::fromStdString(file.string()), "PNG")) fail(verb + ": cannot write " + file.string());
    return true;
  }
  if (verb == "expect") {
    if (n >= 3 && rt::iequals(words[1], "line")) {
      const auto row = integer(words[2]);
      if (!row || *row < 1 || *row > kScreenLines) return refuse("expect line N: N from 1 to 14");
      const Screen s = screen_lines(cdu_text().texts());
      const std::string want(rt::trim(after_words(line, 3)));
      const std::string got(rt::trim(s[static_cast<std::size_t>(*row - 1)]));
      if (got != want) fail("line " + words[2] + " is \"" + got + "\", expected \"" + want + "\"");
      return true;
    }
    if (n == 2 && rt::iequals(words[1], "bounded")) {
      // Every text of the frame stays within its 24 columns and is a figure.
      for (const std::string& t : unbounded_texts(cdu_text().texts())) fail("unbounded text \"" + t + "\"");
      return true;
    }
    if (n >= 2 && rt::iequals(words[1], "clear")) {
      // A pixel probe: the design rectangle X1 Y1 X2 Y2 shows the screen's
      // background only (no text, nothing left of an earlier page).
      const auto x1 = n > 5 ? integer(words[2]) : std::nullopt, y1 = n > 5 ? integer(words[3]) : std::nullopt;
      const auto x2 = n > 5 ? integer(words[4]) : std::nullopt, y2 = n > 5 ? integer(words[5]) : std::nullopt;
      if (!x1 || !y1 || !x2 || !y2 || *x2 <= *x1 || *y2 <= *y1) return refuse("expect clear X1 Y1 X2 Y2");
      const QImage* image = cdu_view_picture();
      if (!image) return refuse("expect clear: no CDU window");
      if (const auto lit = first_lit_pixel(*image, *x1, *y1, *x2, *y2))
        fail("expect clear: the pixel at design " + std::to_string(lit->x()) + "," + std::to_string(lit->y()) +
             " is not the screen's background");
      return true;
    }
    if (const auto id = n >= 4 ? find_block(words[1]) : std::nullopt) {
      const auto v = get_block_field(block_bytes(*id), *id, words[2]);
      if (!v) return refuse("unknown field: " + words[2]);
      const std::string want = after_words(line, 3);
      if (!same_value(*v, want)) fail(words[1] + " " + words[2] + " is " + *v + ", expected " + want);
      return true;
    }
    if (n < 2) return refuse("expect what?");
    const auto v = get_value(words[1]);
    if (!v) return refuse("unknown name: " + words[1]);
    const std::string want = after_words(line, 2);
    if (!same_value(*v, want)) fail(words[1] + " is \"" + *v + "\", expected \"" + want + "\"");
    return true;
  }
  // The parts' own commands.
  for (const ScriptCommand& part_command : script_commands()) {
    const ScriptCommandResult r = part_command(words, *o_.out);
    if (r == ScriptCommandResult::unknown) continue;
    if (r == ScriptCommandResult::failed) fail(words[0] + " could not be carried out");
    settle();
    return true;
  }
  return refuse("unknown command: " + words[0]);
}

int ScriptRunner::run(std::istream& script) {
  settle();
  std::string line;
  while (std::getline(script, line)) {
    ++line_no_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view t = rt::trim(line);
    if (t.empty() || t.front() == '#') continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    error_.clear();
    if (!command(words, line)) {
      *o_.out << "ERROR line " << line_no_ << ": " << rt::terminal_safe(error_) << "\n";
      o_.out->flush();
      tell("ERROR", error_);
      return 2;
    }
    check_overlaps();
  }
  o_.out->flush();
  return failed_ ? 1 : 0;
}

}  // namespace nc::script
