#include "platform/gfx/font_map.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace gfx {
namespace {

constexpr std::array kTable = {
    FontMapping{"Arial", "Liberation Sans", "metric-compatible with the requested face"},
    FontMapping{"Quartz", "DSEG7 Classic", "seven-segment digits like the numeric readouts"},
    FontMapping{"MS Sans Serif", "Liberation Sans", "plain sans face of the classic dialogs and tool windows"},
    FontMapping{"Dedoz Iziru", "Inconsolata",
                "narrow even-width characters like a small display unit (half an em: a 15-character line "
                "fits the advisory display's 120 units at 8 points)"},
};

// The files that carry the faces of the table.
constexpr std::array<const char*, 8> kFiles = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf",
    "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf",
    "/usr/share/fonts/truetype/dseg/DSEG7Classic-Italic.ttf",
    "/usr/share/fonts/truetype/inconsolata/Inconsolata.otf",
};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const FontMapping> font_table() { return kTable; }

std::string mapped_family(std::string_view requested) {
  for (const FontMapping& m : kTable)
    if (same_name(m.requested, requested)) return std::string(m.face);
  return std::string(requested);
}

QFont make_font(std::string_view requested, double size_pt, int style, double device_dpi) {
  QFont f(QString::fromStdString(mapped_family(requested)));
  // Points at the 96 dpi of the original screens, whatever the device says.
  const double dpi = device_dpi > 0 ? device_dpi : 96.0;
  f.setPointSizeF(std::max(size_pt, 0.01) * 96.0 / dpi);
  f.setBold(style & style_bold);
  f.setItalic(style & style_italic);
  f.setUnderline(style & style_underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void load_mapped_fonts() {
  static bool done = false;
  if (done || QGuiApplication::instance() == nullptr) return;
  done = true;
  for (const char* file : kFiles)
    if (std::filesystem::exists(file)) QFontDatabase::addApplicationFont(QString::fromUtf8(file));
}

}  // namespace gfx
