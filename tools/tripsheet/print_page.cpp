#include "tools/tripsheet/print_page.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/gfx/font_map.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/file_replace.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/services.h"
#include "tools/common/choosers.h"
#include "tools/common/write_failure.h"
#include "tools/tripsheet/info_dialogs.h"
#include "tools/tripsheet/planner.h"

namespace tripsheet {
namespace {

QString shown_text(const std::string& text_1252) { return QString::fromStdString(ws::utf8_from_1252(text_1252)); }
QString ut(const char* text) { return QString::fromUtf8(text); }

// Fonts sized in page pixels, so they scale with the page on any device.
QFont page_font(double points, int style) {
    QFont f = gfx::make_font("MS Sans Serif", points, style);
    f.setPixelSize(static_cast<int>(std::lround(points * 4.0 / 3.0)));
    return f;
}

// The longest start of `s` that fits `width` pixels in the painter's font: a
// text too long for its place is cut, so that the page's text (a PDF's text
// layer) holds what the picture shows and never runs into the next column.
QString fitting(const QPainter& p, const QString& s, int width) {
    const QFontMetrics m(p.font());
    if (m.horizontalAdvance(s) <= width) return s;
    int lo = 0, hi = static_cast<int>(s.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (m.horizontalAdvance(s.left(mid)) <= width) lo = mid;
        else hi = mid - 1;
    }
    return s.left(lo);
}

constexpr int kLeft = 28;
constexpr int kRight = kPageWidth - 28;

}  // namespace

TLogPrintForm::TLogPrintForm(const TFlightLog& log, QWidget* parent) : QWidget(parent), log_(log) {
    setObjectName("TLogPrintForm");
    setFixedSize(kPageWidth, kPageHeight);
    setAttribute(Qt::WA_DontShowOnScreen);
}

void TLogPrintForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FormPaint(p);
}

QImage TLogPrintForm::image() const {
    QImage img(kPageWidth, kPageHeight, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);  // 96 per inch
    img.setDotsPerMeterY(3780);
    QPainter p(&img);
    FormPaint(p);
    return img;
}

void TLogPrintForm::FormPaint(QPainter& p) const {
    const LogTexts t = MakeLogTexts(log_);
    p.save();
    p.fillRect(QRect(0, 0, kPageWidth, kPageHeight), Qt::white);
    p.setPen(Qt::black);
    const QFont normal = page_font(8, gfx::style_regular);
    const QFont bold = page_font(8, gfx::style_bold);
    const QFont heading = page_font(12, gfx::style_bold);
    const auto at = [&p](int x, int y, int w, const QString& s, Qt::Alignment a = Qt::AlignLeft) {
        p.drawText(QRect(x, y, w, 16), static_cast<int>(a | Qt::AlignVCenter), fitting(p, s, w));
    };

    p.setFont(heading);
    p.drawText(QRect(kLeft, 18, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, "TRIPSHEET FLIGHTPLAN");
    p.drawText(QRect(300, 18, kRight - 300, 26), Qt::AlignLeft | Qt::AlignVCenter,
               fitting(p, shown_text(t.departure + " - " + t.arrival), kRight - 300));
    p.drawLine(kLeft, 48, kRight, 48);

    // Airports and aircraft on the left, fuel on the right.
    p.setFont(normal);
    int y = 60;
    const std::pair<const char*, QString> left[] = {
        {"Abflug / Departure", shown_text(t.departure)},
        {"Platzhöhe / Elevation", shown_text(t.departure_elevation) + " ft"},
        {"Ankunft / Arrival", shown_text(t.arrival)},
        {"Platzhöhe / Elevation", shown_text(t.arrival_elevation) + " ft"},
        {"Flugzeugtyp / Aircraft type", shown_text(t.aircraft)},
        {"Flughöhe / Flight Level", shown_text(t.flight_level)},
        {"SID", t.sid.empty() ? QString("n/a") : shown_text(t.sid)},
        {"STAR", shown_text(t.star)},
    };
    for (const auto& [caption, text] : left) {
        at(kLeft, y, 170, ut(caption));
        at(kLeft + 176, y, 250, text);
        y += 18;
    }
    y = 60;
    const std::pair<const char*, QString> right[] = {
        {"Reservetreibstoff / Reserve fuel", shown_text(t.reserve_fuel) + " lbs"},
        {"Reservezeit / Reserve time", shown_text(t.reserve_time) + " min."},
        {"Rolltreibstoff / Taxi fuel", shown_text(t.taxi_fuel) + " lbs"},
        {"Reisetreibstoff / Trip fuel", shown_text(t.trip_fuel) + " lbs (no wind!)"},
        {"Min. Takeoff fuel", shown_text(t.min_takeoff_fuel) + " lbs (no wind!)"},
    };
    for (const auto& [caption, text] : right) {
        at(470, y, 190, ut(caption));
        at(666, y, kRight - 666, text);
        y += 18;
    }

    // A table: a bold caption, a line naming the columns, the rows.
    const auto table = [&](int top, const char* title, const QStringList& columns, const std::vector<int>& x,
                           int right_from, const std::vector<QStringList>& rows, int row_height) {
        p.setFont(bold);
        at(kLeft, top, 300, ut(title));
        p.setFont(normal);
        const auto line = [&](int yy, const QStringList& cells) {
            for (int c = 0; c < cells.size(); ++c) {
                const int x0 = x[static_cast<std::size_t>(c)];
                const int w = (c + 1 < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(c) + 1] : kRight) - x0 - 8;
                at(x0, yy, w, cells[c], c >= right_from ? Qt::AlignRight : Qt::AlignLeft);
            }
        };
        int yy = top + 18;
        line(yy, columns);
        p.drawLine(kLeft, yy + 16, kRight, yy + 16);
        yy += 20;
        for (const QStringList& row : rows) {
            line(yy, row);
            yy += row_height;
        }
        return yy;
    };

    std::vector<QStringList> alternates;
    for (const auto& r : t.alternates) {
        QStringList cells;
        for (const std::string& c : r) cells << shown_text(c);
        alternates.push_back(cells);
    }
    y = table(212, "Ausweichziele / Alternates", {"Alternate", "Airport", "Heading", "Distance", "Time", "Fuel"},
              {kLeft, 128, 420, 520, 620, 720}, 2, alternates, 16);

    // The waypoints take what the route string leaves; many rows pack closer.
    const int route_top = 690;
    const int wp_top = y + 10;
    std::vector<QStringList> waypoints;
    for (const auto& r : t.waypoints) {
        QStringList cells;
        for (const std::string& c : r) cells << shown_text(c);
        waypoints.push_back(cells);
    }
    const int room = route_top - (wp_top + 38) - 6;
    int row_height = 16;
    if (!waypoints.empty()) row_height = std::clamp(room / static_cast<int>(waypoints.size()), 1, 16);
    if (row_height < 11) {
        // Below a readable size the rest are left out, with a note.
        const std::size_t fit = static_cast<std::size_t>(std::max(room / 11 - 1, 0));
        const std::size_t left_out = waypoints.size() - fit;
        waypoints.resize(fit);
        waypoints.push_back({QString("... %1 more").arg(left_out)});
        row_height = 11;
    }
    table(wp_top, "Wegpunkte / Waypoints",
          {"Fix", "Fixtype", "Frequency", "Heading", "Distance", "Distance to go", "True Airspeed"},
          {kLeft, 138, 248, 358, 468, 578, 708}, 3, waypoints, row_height);

    p.setFont(bold);
    at(kLeft, route_top, 300, "Flightplan (Squawkbox)");
    p.setFont(normal);
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(kLeft, route_top + 20, kRight - kLeft, kPageHeight - route_top - 28), shown_text(t.route), wrap);
    p.restore();
}

double PrintScale(double printable_width_px, double printable_height_px, double printer_dpi) {
    const double natural = printer_dpi / 96.0;
    const double fit = std::min(printable_width_px / kPageWidth, printable_height_px / kPageHeight);
    return std::min(natural, fit);
}

std::string PrintFailureText(const std::string& file, const std::string& reason) {
    if (file.empty()) return "The flight log could not be printed: the printer could not be started.";
    namespace fs = std::filesystem;
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    std::string why;
    if (!fs::is_directory(folder, ec)) why = "Its folder does not exist.";
    else if (fs::is_directory(path, ec)) why = "A folder of that name is in the way.";
    else if (ws::is_read_only_file(file)) why = "The file is read-only.";
    else if (::access(folder.c_str(), W_OK) != 0) why = "Its folder is read-only.";
    else if (!reason.empty()) why = reason + "; the file was left as it was.";
    return tools::write_failure_text(file, ws::WriteError::failed) + (why.empty() ? "" : "\n" + why) +
           "\nThe flight log was not printed.";
}

namespace {

// Paints the page on a started printer; false when any step failed.
bool PaintOn(QPrinter& printer, const TFlightLog& log) {
    TLogPrintForm page(log);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = PrintScale(area.width(), area.height(), printer.resolution());
    painter.scale(scale, scale);
    page.FormPaint(painter);
    return painter.end();
}

// A PDF the writer finished: its last line is the end-of-file mark.  The
// writer does not report a failed write (a full disk, a size limit); a file
// cut short lacks the mark.
bool WholePdf(const std::string& bytes) {
    std::string_view b = bytes;
    while (!b.empty() && (b.back() == '\n' || b.back() == '\r' || b.back() == ' ')) b.remove_suffix(1);
    return b.size() > 5 && b.starts_with("%PDF-") && b.ends_with("%%EOF");
}

// A temporary file in the held folder, made for this print only, with the
// mode any new file gets (0666 less the umask, which the system applies);
// empty when none can be made.
std::string MakeTemporaryIn(const ws::WriteFolder& folder) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            "." + folder.name() + "." + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        const int fd = ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// Writes the PDF to a temporary file beside the target and puts it in the
// target's place only when it is whole and on the disk, so a failed print
// never leaves a broken file nor spoils the one that was there.  The folder
// is walked to and held as every writer of the tools holds it
// (ws::open_write_folder): a link of this user's own, to the log or on its
// way, is written through (the file it names gets the new PDF and the link
// stays); another user's is not.  The file replaced keeps its mode and its
// owner; one whose owner cannot be kept is left as it is.
bool PrintToFile(QPrinter& printer, const TFlightLog& log, const std::string& chosen, std::string& why) {
    // The system's reason of the step that failed.
    const auto failed = [&why](const char* step) {
        why = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    std::string walk_why;
    const std::optional<ws::WriteFolder> folder = ws::open_write_folder(chosen, &walk_why);
    if (!folder) {
        if (walk_why.empty()) return failed("Its folder cannot be opened");
        why = walk_why;
        why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
        return false;
    }
    const int dir = folder->fd();
    const std::string& name = folder->name();
    struct stat old {};
    const bool replacing = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        why = S_ISLNK(old.st_mode) ? "The file is a link that appeared as it was printed; it is not written through"
                                   : "The file is not a regular file";
        return false;
    }
    const std::string temp = MakeTemporaryIn(*folder);
    if (temp.empty()) return failed("No file can be made beside it");
    // The page writer writes by name: through the held folder, which nothing
    // done to the path meanwhile can turn elsewhere.
    const std::string temp_path = folder->held_path(temp);
    printer.setOutputFileName(QString::fromStdString(temp_path));
    errno = 0;
    bool ok = PaintOn(printer, log);
    const int paint_errno = errno;
    const auto bytes = ok ? ws::read_regular_file(temp_path, nullptr, ws::kAnySize) : std::nullopt;
    ok = bytes && WholePdf(*bytes);
    if (!ok) {
        // The page writer keeps no reason: a full disk or a size limit is
        // what leaves a page unwritten or cut.
        struct statvfs fs {};
        const bool full = ::fstatvfs(dir, &fs) == 0 && fs.f_bavail == 0;
        errno = full ? ENOSPC : paint_errno;
        why = errno != 0 ? std::string("The page could not be written: ") + std::strerror(errno)
                         : std::string("The page could not be written whole");
    }
    if (ok) {
        const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = fd >= 0 || failed("The page cannot be opened again");
        if (ok && replacing)
            ok = ws::keep_owner_and_mode(fd, old) || failed("The old file's owner and mode cannot be kept");
        ok = ok && (::fsync(fd) == 0 || failed("The page cannot be put on the disk"));
        ok = (fd >= 0 && (::close(fd) == 0 || failed("The page cannot be put on the disk"))) && ok;
        ok = ok && (::renameat(dir, temp.c_str(), dir, name.c_str()) == 0 ||
                    failed("The page cannot take the file's place"));
        if (ok) ::fsync(dir);
    }
    if (!ok) ::unlinkat(dir, temp.c_str(), 0);
    return ok;
}

}  // namespace

bool PrintLog(const TFlightLog& log, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!tools::choose_printer(printer, parent)) return false;
    // A file marked read-only is refused whoever prints, as every writer of
    // the tools refuses it.
    const std::string file = printer.outputFileName().toStdString();
    std::string why;
    const bool printed = file.empty() ? PaintOn(printer, log)
                                      : !ws::is_read_only_file(file) && !std::filesystem::is_directory(file) &&
                                            PrintToFile(printer, log, file, why);
    if (!printed) ShowError(PrintFailureText(file, why));
    return printed;
}

}  // namespace tripsheet
