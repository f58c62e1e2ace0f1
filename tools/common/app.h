#pragma once
// Start-up shared by the desktop tools.
//
// run_tool takes the common options, creates the application with the
// tool's title and window font, builds the main window and runs it:
//   --simroot DIR        the simulator root (else AV_SIMROOT, else the
//                        current folder)
//   --registry FILE      the registry store (else AV_REGISTRY, else
//                        registry.ini in the simulator root)
//   --screenshot FILE    shows the main window, writes it as PNG and ends
//   --drive FILE         runs the steps of FILE on the window (driver.h)
//   --help               prints the usage and ends with 0
// Any other argument prints the usage and ends with 2.  Without a display
// the offscreen platform is used.  In the unattended modes (screenshot and
// drive) message boxes are printed, not shown, and the choosers take
// scripted answers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tools {

struct ToolInfo {
    std::string program;   // the command name in the usage text
    std::string title;     // the program title (caption of message boxes)
    std::string summary;   // one line on what the tool does
};

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

int run_tool(int argc, char** argv, const ToolInfo& info, const MainWindowFactory& make_main);

// True in a run that only takes a picture of the main window (--screenshot
// without --drive): the tool then changes nothing of the user's (files,
// registry store).  With --drive the steps run first and the picture is
// taken after them; the exit status is the drive's.
bool picture_only();

// The usage text of a tool.
std::string usage_text(const ToolInfo& info);

// Options parsed from the command line (exposed for tests).
struct ToolOptions {
    bool help = false;
    std::string screenshot;
    std::string drive;
    std::vector<std::string> unknown;
};
// Takes --simroot and --registry into the process settings and the tool's
// own options into the result; argv keeps the program name only.
ToolOptions take_tool_options(int& argc, char** argv);

// The window font of the tools: the classic dialog face at 8 points.
void apply_tool_font();

}  // namespace tools
