#pragma once
// The host's panel configuration, in the simulator's panel.cfg style:
//
//   [Window Titles]
//   Window00=Main Panel
//   Window01=Overhead Panel
//
//   [Window00]
//   ident=0                 ; or MAIN_PANEL; 20..27, 50..53 for Gaugepack's windows
//   size=1152,864           ; window size in pixels (default: 1024,768)
//   position=0,0            ; top-left on the screen
//   visible=1               ; open at start (default 1 for ident 0, else 0)
//   gauge00=Gaugepack!MSYS, 0,0,10,10, 72-500
//   gauge01=Gaugepack!MPNL, 0,0,1152
//
// A gauge line names module!gauge (the module part is informative: the host
// loads one module), the position in window pixels, optionally the width and
// height (missing or 0: the gauge's default width and its height at that
// scale), and optionally a parameter string: everything after the fifth
// comma, trimmed.  Windows are numbered Window00.. without gaps; gauges
// gauge00.. likewise.
//
// The aircraft folder holds it as "panel\panel.cfg".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

struct GaugePlacement {
    std::string module;  // text before '!', may be empty
    std::string gauge;   // gauge name as the module's header has it
    int x = 0, y = 0;
    int w = 0, h = 0;    // 0: from the gauge
    std::string parameters;
    bool has_parameters = false;
};

struct PanelWindowConfig {
    std::string title;
    std::uint32_t ident = 0;
    int x = 0, y = 0;
    int width = 1024, height = 768;
    bool visible = false;
    std::vector<GaugePlacement> gauges;
};

struct PanelConfig {
    std::vector<PanelWindowConfig> windows;
    // Problems met while reading (lines skipped); empty when all was well.
    std::vector<std::string> warnings;
};

// Parses the configuration text.  Never fails: bad lines are skipped with a
// warning.
PanelConfig parse_panel_config(std::string_view text);
// Reads the file (resolved with the Windows path rules); nullopt when it
// cannot be read or holds no panel window, with the reason in `why` ("no
// such file", "is larger than ... bytes", "holds no panel window ...").
std::optional<PanelConfig> read_panel_config(std::string_view path, std::string* why = nullptr);

// Parses one gauge line "module!gauge, x, y[, w[, h[, params]]]".
std::optional<GaugePlacement> parse_gauge_line(std::string_view line);

}  // namespace simhost
