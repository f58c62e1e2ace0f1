#include "tools/common/app.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/font_map.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/process_start.h"
#include "platform/winsys/registry.h"
#include "platform/winsys/services.h"
#include "platform/winsys/stop_signals.h"
#include "tools/common/choosers.h"
#include "tools/common/driver.h"

namespace tools {

namespace {
// Far beyond any script of clicks and keys a test writes.
constexpr std::uint64_t kDriveScriptLimit = std::uint64_t{1} << 20;
bool g_picture_only = false;
}  // namespace

bool picture_only() { return g_picture_only; }

std::string usage_text(const ToolInfo& info) {
    return "usage: " + info.program +
           " [--simroot DIR] [--registry FILE] [--screenshot FILE] [--drive FILE] [--help]\n" + info.summary +
           "\n"
           "  --simroot DIR      simulator root (default: AV_SIMROOT, else the current folder)\n"
           "  --registry FILE    registry store (default: AV_REGISTRY, else <simroot>/registry.ini)\n"
           "  --screenshot FILE  write the main window as PNG and end\n"
           "  --drive FILE       run the steps of FILE on the window, then end\n"
           "  --help             show this text\n";
}

ToolOptions take_tool_options(int& argc, char** argv) {
    ws::prepareProcess();
    ws::init_sim_root(argc, argv);
    ws::init_registry(argc, argv);
    ToolOptions options;
    if (auto v = ws::take_option(argc, argv, "--screenshot")) options.screenshot = *v;
    if (auto v = ws::take_option(argc, argv, "--drive")) options.drive = *v;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") options.help = true;
        else options.unknown.emplace_back(arg);
    }
    argc = argc > 0 ? 1 : 0;
    if (argc == 1) argv[1] = nullptr;
    return options;
}

void apply_tool_font() {
    gfx::load_mapped_fonts();
    QApplication::setFont(gfx::make_font("MS Sans Serif", 8, gfx::style_regular));
}

namespace {

// Without a display and without a chosen platform, the offscreen one.
void choose_platform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((platform == nullptr || *platform == '\0') && (display == nullptr || *display == '\0') &&
        (wayland == nullptr || *wayland == '\0'))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void centre_on_screen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

}  // namespace

int run_tool(int argc, char** argv, const ToolInfo& info, const MainWindowFactory& make_main) {
    // An option without its value is named as such, before any work.
    if (!rt::wants_help(argc, argv)) {
        if (const std::string why = rt::refused_value(
                argc, argv,
                {rt::option_taking("--simroot", "a value", ws::names_folder, "a folder that is there"), {"--registry"},
                 // A new or regular file: a FIFO would hold the tool, a
                 // device lose the picture.
                 rt::ValuedOption{"--screenshot", "a value", rt::judged_by(ws::output_file_refusal)}, {"--drive"}});
            !why.empty()) {
            std::cerr << info.program << ": " << why << "\n" << usage_text(info);
            return 2;
        }
    }
    // Every drive file given is read and parsed, the one run the last.
    const std::vector<std::string> drive_files = rt::option_values(argc, argv, "--drive");
    const ToolOptions options = take_tool_options(argc, argv);
    if (options.help) {
        std::cout << usage_text(info);
        if (const std::string lost = ws::output_failure(std::cout); !lost.empty()) {
            std::cerr << info.program << ": cannot write the standard output: " << lost << "\n";
            return 1;
        }
        return 0;
    }
    if (!options.unknown.empty()) {
        std::cerr << info.program << ": unknown argument \"" << rt::terminal_safe(options.unknown.front()) << "\"\n"
                  << usage_text(info);
        return 2;
    }
    std::vector<DriveStep> steps;
    for (const std::string& drive : drive_files) {
        // A script is a regular file of bounded size: a FIFO, a device or a
        // folder is refused with the reason instead of read without end.
        std::string why;
        const std::optional<std::string> text = ws::read_regular_file(drive, &why, kDriveScriptLimit);
        if (!text) {
            std::cerr << info.program << ": --drive: cannot read " << rt::terminal_safe(drive) << ": "
                      << rt::terminal_safe(why) << "\n"
                      << usage_text(info);
            return 2;
        }
        std::string error;
        auto parsed = parse_drive_script(*text, &error);
        if (!parsed) {
            std::cerr << info.program << ": --drive " << rt::terminal_safe(drive) << ": " << rt::terminal_safe(error) << "\n";
            return 2;
        }
        steps = std::move(*parsed);
    }

    // A picture alone changes nothing of the user's; with a drive file the
    // steps run as a user's would, and the picture is taken after them.
    g_picture_only = !options.screenshot.empty() && options.drive.empty();
    // The tools take part in the suite's namespace as the simulator and the
    // FMC program do: a runtime folder that is refused (the reason told
    // above) is no place to run, and Qt must not make one of its own in /tmp.
    if (ws::runtimeFolder().empty()) return 1;  // its reason is told once, as it is
    // A signal that would end the tool where it stands ends it by its own
    // road instead: the event loop ends and the namespace is left at exit.
    ws::InstallStopSignals();
    choose_platform();
    QApplication app(argc, argv);
    QTimer stop_watch;
    QObject::connect(&stop_watch, &QTimer::timeout, [] {
        if (!ws::StopRequested()) return;
        // A box or dialog open (a question, the error box of a start
        // without data) is closed first: its own loop would hold the end.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        QCoreApplication::quit();
    });
    stop_watch.start(100);
    QApplication::setApplicationName(QString::fromStdString(info.title));
    ws::set_program_title(info.title);
    ws::start_services();
    apply_tool_font();

    const bool unattended = !options.drive.empty() || !options.screenshot.empty();
    UnattendedServices unattended_services;
    if (unattended) {
        ws::install_services(&unattended_services);
        set_scripted_choices(true);
    }

    std::unique_ptr<QWidget> window = make_main();
    centre_on_screen(*window);
    window->show();
    QCoreApplication::processEvents();

    int code = 0;
    if (!options.drive.empty()) {
        Driver driver(std::move(steps), window.get(), &unattended_services);
        driver.start();
        code = app.exec();
        // The window as the steps left it (a step may have closed it).
        if (!options.screenshot.empty() && !window->grab().save(QString::fromStdString(options.screenshot), "PNG")) {
            std::cerr << info.program << ": cannot write " << rt::terminal_safe(options.screenshot) << "\n";
            if (code == 0) code = 1;
        }
    } else if (!options.screenshot.empty()) {
        if (!window->isVisible()) {
            std::cerr << info.program << ": the window closed before the screenshot\n";
            code = 1;
        } else if (!window->grab().save(QString::fromStdString(options.screenshot), "PNG")) {
            std::cerr << info.program << ": cannot write " << rt::terminal_safe(options.screenshot) << "\n";
            code = 1;
        }
    } else {
        code = app.exec();
    }
    window.reset();
    if (unattended) ws::install_services(nullptr);
    // What a drive printed (its boxes, its checks) must reach its reader.
    std::string lost = ws::output_failure(std::cout);
    if (lost.empty()) lost = ws::output_failure(stdout);
    if (!lost.empty()) {
        std::cerr << info.program << ": cannot write the standard output: " << lost << "\n";
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace tools
