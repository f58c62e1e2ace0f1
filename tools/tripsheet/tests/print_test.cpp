// The print page and printing to PDF through the print chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <utility>

#include "platform/winsys/services.h"
#include "platform/winsys/tests/small_fs.h"
#include "platform/winsys/tests/unprivileged.h"
#include "tools/common/choosers.h"
#include "tools/tripsheet/log_dialog.h"
#include "tools/tripsheet/log_files.h"
#include "tools/tripsheet/print_page.h"
#include "tools/tripsheet/tests/window_fixture.h"

namespace tripsheet {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TFlightLog merged(TFlightLog log) {
    AirportList airports;
    for (const TAirport& a : test::SampleAirports()) airports.push_back({ListedText(a), a});
    FlightLogList logs = {std::move(log)};
    MergeAirportNames(airports, logs);
    return logs[0];
}

// Texts too long for their place are cut on the page, in the picture and in
// the PDF's text alike: the next column's text stands on its own line of text,
// not after the long one's tail.
TEST(PrintPage, OverlongTextsAreCutInThePdfTextToo) {
    test::app();
    TFlightLog log = merged(test::MakeLog());
    log.aircraft = "ATR 72-500 " + std::string(200, 'W');
    log.star = std::string(120, 'S');
    test::TempFolder out;
    const std::filesystem::path pdf = out.path / "long.pdf";
    {
        tools::ScopedScriptedChoices choices;
        tools::script_choice(pdf.string());
        TLogDisplayDlg dialog(log);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("bbPrint"), Qt::LeftButton);
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = run("pdftotext -raw \"" + pdf.string() + "\" -");
    ASSERT_NE(text.find("ATR 72-500 WWW"), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string(200, 'W')), std::string::npos) << text;  // cut
    EXPECT_EQ(text.find(std::string(120, 'S')), std::string::npos) << text;
    // Each text of the page is whole or cut, never joined to a neighbour's.
    for (const char* neighbour : {"Flughöhe / Flight Level", "Reservetreibstoff / Reserve fuel"})
        EXPECT_NE(text.find(neighbour), std::string::npos) << neighbour << "\n" << text;
}

TEST(PrintPage, LandscapePdfThroughTheChooserAndNothingOnCancel) {
    test::app();
    TFlightLog log = merged(test::MakeLog());
    log.sid = "";
    // Enough legs that the route string wraps.
    for (int i = 0; i < 24; ++i) log.route_legs.push_back({"FIX" + std::to_string(i), "UL" + std::to_string(i), 0, 0});
    test::TempFolder out;
    const std::filesystem::path pdf = out.path / "log.pdf";
    {
        tools::ScopedScriptedChoices choices;
        tools::script_choice(pdf.string());
        TLogDisplayDlg dialog(log);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("bbPrint"), Qt::LeftButton);
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = run("pdfinfo \"" + pdf.string() + "\"");
    double w = 0, h = 0;
    const auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
    EXPECT_GT(w, h) << info;
    int pages = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &pages), 1) << info;
    EXPECT_EQ(pages, 1);

    std::string text = run("pdftotext -raw \"" + pdf.string() + "\" -");
    EXPECT_NE(text.find("TRIPSHEET FLIGHTPLAN"), std::string::npos) << text;
    EXPECT_NE(text.find("Dortmund-Wickede [EDLW] - Hamburg [EDDH]"), std::string::npos) << text;
    EXPECT_NE(text.find("SID n/a"), std::string::npos) << text;
    EXPECT_NE(text.find("FL180 = 18000ft"), std::string::npos) << text;
    EXPECT_NE(text.find("Alternate 4 EDXX"), std::string::npos) << text;
    // The whole route string, over several lines.
    std::string flat;
    for (char c : text.substr(text.find("Flightplan (Squawkbox)") + 22)) flat += (c == '\n' ? ' ' : c);
    std::string route = "EDLW R15 OSN DCT WSR";
    for (int i = 0; i < 24; ++i) route += " UL" + std::to_string(i) + " FIX" + std::to_string(i);
    route += " LBE1A EDDH";
    EXPECT_NE(flat.find(route), std::string::npos) << flat;

    // Cancelled, or the page chooser gives nothing: no file.
    const std::filesystem::path other = out.path / "cancel.pdf";
    {
        tools::ScopedScriptedChoices choices;
        tools::script_choice(std::nullopt);
        EXPECT_FALSE(PrintLog(log, nullptr));
    }
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path), {}), 1);
}

// A PDF that cannot be written is reported in a box naming the file and
// what stopped it; nothing is left behind.
TEST(PrintPage, UnwritablePdfIsReportedInABox) {
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    test::TempFolder out;
    std::filesystem::create_directories(out.path / "locked");
    std::filesystem::create_directories(out.path / "taken.pdf");
    std::ofstream(out.path / "marked.pdf") << "old";
    std::filesystem::permissions(out.path / "marked.pdf", std::filesystem::perms::owner_read);
    std::filesystem::permissions(out.path / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // root writes into a folder without write permission
    const struct {
        std::string file;
        std::string why;  // empty: no box
    } cases[] = {
        {(out.path / "missing" / "log.pdf").string(), "Its folder does not exist."},
        {(out.path / "taken.pdf").string(), "A folder of that name is in the way."},
        {(out.path / "marked.pdf").string(), "The file is read-only."},
        {(out.path / "locked" / "log.pdf").string(), root ? "" : "Its folder is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ws::ScopedRecordingServices boxes;
        tools::ScopedScriptedChoices choices;
        tools::script_choice(c.file);
        EXPECT_EQ(PrintLog(log, nullptr), c.why.empty());
        if (c.why.empty()) continue;
        ASSERT_EQ(boxes->boxes().size(), 1u);
        EXPECT_EQ(boxes->boxes()[0].text, "Unable to write to " + c.file + "\n" + c.why + "\nThe flight log was not printed.");
    }
    EXPECT_EQ(read_bytes(out.path / "marked.pdf"), "old");
    EXPECT_FALSE(std::filesystem::exists(out.path / "missing"));
    std::filesystem::permissions(out.path / "locked", std::filesystem::perms::owner_all);
}

// A write that fails part way (a full disk; here a file size limit of the
// process) leaves the old file, or none, and shows the box; nothing half
// written stays beside it.
TEST(PrintPage, AFailedWriteLeavesTheOldFileOrNoneAndShowsTheBox) {
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    test::TempFolder out;
    std::ofstream(out.path / "old.pdf") << "old";
    const std::filesystem::path cases[] = {out.path / "new.pdf", out.path / "old.pdf"};
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    for (const auto& file : cases) {
        SCOPED_TRACE(file);
        ws::ScopedRecordingServices boxes;
        tools::ScopedScriptedChoices choices;
        tools::script_choice(file.string());
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        rlimit small = limit;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool printed = PrintLog(log, nullptr);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_FALSE(printed);
        ASSERT_EQ(boxes->boxes().size(), 1u);
        EXPECT_EQ(boxes->boxes()[0].text, "Unable to write to " + file.string() +
                                              "\nThe page could not be written: File too large; the file was left as "
                                              "it was.\nThe flight log was not printed.");
    }
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(read_bytes(out.path / "old.pdf"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path), {}), 1) << "only the old file";

    // With room on the disk the same print replaces the old file whole.
    tools::ScopedScriptedChoices choices;
    tools::script_choice((out.path / "old.pdf").string());
    ASSERT_TRUE(PrintLog(log, nullptr));
    const std::string pdf = read_bytes(out.path / "old.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path), {}), 1);
}

// On a full disk (a small file system of its own, filled) the box says so,
// and the old file stays whole.
TEST(PrintPage, AFullDiskIsToldWithTheReasonAndKeepsTheOldFile) {
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    test::TempFolder out;
    const test_fs::ChildEnd end = test_fs::inChild([&] {
        if (!test_fs::smallTmpfs(out.path.c_str(), "256k")) return test_fs::kSkipped;
        std::ofstream(out.path / "old.pdf") << "old";
        test_fs::fill(out.path);
        ws::ScopedRecordingServices boxes;
        tools::ScopedScriptedChoices choices;
        tools::script_choice((out.path / "old.pdf").string());
        if (PrintLog(log, nullptr)) return 1;
        if (boxes->boxes().size() != 1) return 2;
        std::fprintf(stderr, "%s\n", boxes->boxes()[0].text.c_str());
        return read_bytes(out.path / "old.pdf") == "old" ? 0 : 3;
    });
    if (end.exited && end.code == test_fs::kSkipped) GTEST_SKIP() << "no private tmpfs (needs root)";
    ASSERT_TRUE(end.exited) << "ended by signal " << end.code;
    EXPECT_EQ(end.code, 0) << end.err;
    EXPECT_NE(end.err.find("Unable to write to " + (out.path / "old.pdf").string() + "\n"), std::string::npos)
        << end.err;
    EXPECT_NE(end.err.find("No space left on device; the file was left as it was."), std::string::npos) << end.err;
}

// The file printed over keeps what it was: a link stays a link and its
// file gets the PDF, the old file's mode and owner stay, a new file gets the
// mode any new file gets.
TEST(PrintPage, ALinkIsWrittenThroughAndTheOldFileKeepsItsModeAndOwner) {
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    test::TempFolder out;
    std::filesystem::create_directories(out.path / "logs");
    std::ofstream(out.path / "logs" / "real.pdf") << "old";
    std::filesystem::create_symlink(out.path / "logs" / "real.pdf", out.path / "link.pdf");
    std::ofstream(out.path / "shared.pdf") << "old";
    ::chmod((out.path / "shared.pdf").c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((out.path / "shared.pdf").c_str(), 4321, 4322), 0);
    }
    const mode_t mask = ::umask(027);
    const struct {
        std::filesystem::path chosen, written;
        mode_t mode;
        uid_t uid;
        gid_t gid;
    } cases[] = {
        {out.path / "link.pdf", out.path / "logs" / "real.pdf", 0644 & ~mask, ::geteuid(), ::getegid()},
        {out.path / "shared.pdf", out.path / "shared.pdf", 0640, root ? 4321u : ::geteuid(), root ? 4322u : ::getegid()},
        {out.path / "new.pdf", out.path / "new.pdf", 0640, ::geteuid(), ::getegid()},
    };
    ::chmod((out.path / "logs" / "real.pdf").c_str(), 0644 & ~mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        tools::ScopedScriptedChoices choices;
        tools::script_choice(c.chosen.string());
        ASSERT_TRUE(PrintLog(log, nullptr));
        EXPECT_EQ(read_bytes(c.written).rfind("%PDF-", 0), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(c.written.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
    }
    EXPECT_EQ(::umask(mask), 027u) << "the process's umask is left alone";
    EXPECT_TRUE(std::filesystem::is_symlink(out.path / "link.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path / "logs"), {}), 1);
}

// Root prints where another user put a link, in the file's place or in a
// folder's on the way: nothing is written where the link leads, and the box
// names the link and whose it is.
TEST(PrintPage, AnotherUsersLinkOnTheWayIsNotPrintedThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to start as";
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    test::TempFolder out;
    std::filesystem::permissions(out.path, std::filesystem::perms(0777));
    const std::filesystem::path secret = out.path / "root-only";
    std::filesystem::create_directories(secret);
    std::filesystem::permissions(secret, std::filesystem::perms(0700));
    std::ofstream(secret / "log.pdf") << "old";
    for (const auto& [link, to] : {std::pair{out.path / "Logs", secret}, std::pair{out.path / "log.pdf", secret / "log.pdf"}})
        ASSERT_EQ(ws::testing::run_unprivileged([&] { return ::symlink(to.c_str(), link.c_str()) == 0; }),
                  ws::testing::Unprivileged::passed);
    const std::string other = std::to_string(ws::testing::unprivileged_uid());
    const struct {
        std::filesystem::path chosen;
        std::string why;
    } cases[] = {
        {out.path / "Logs" / "log.pdf", "Its folder " + (out.path / "Logs").string() + " is a link that another user (" +
                                            other + ") made; it is not written through"},
        {out.path / "log.pdf", "It is a link that another user (" + other + ") made; it is not written through"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ws::ScopedRecordingServices boxes;
        tools::ScopedScriptedChoices choices;
        tools::script_choice(c.chosen.string());
        EXPECT_FALSE(PrintLog(log, nullptr));
        ASSERT_EQ(boxes->boxes().size(), 1u);
        EXPECT_EQ(boxes->boxes()[0].text, "Unable to write to " + c.chosen.string() + "\n" + c.why +
                                              "; the file was left as it was.\nThe flight log was not printed.");
    }
    EXPECT_EQ(read_bytes(secret / "log.pdf"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(secret), {}), 1);
}

TEST(PrintPage, NaturalSizeWhenItFitsElseScaledEvenly) {
    // Landscape A4 at 1200 dpi with 10 mm margins: 793 px at 96 dpi are
    // 8.26 in, taller than the 7.48 in printable.
    const double a4_w = (11.69 - 0.79) * 1200, a4_h = (8.27 - 0.79) * 1200;
    EXPECT_NEAR(PrintScale(a4_w, a4_h, 1200), a4_h / 793, 1e-9);
    EXPECT_LT(PrintScale(a4_w, a4_h, 1200) * 793, a4_h + 1e-6);
    // A large sheet: 96 page pixels to the inch.
    EXPECT_DOUBLE_EQ(PrintScale(16 * 1200, 10 * 1200, 1200), 12.5);
    // Width limits too.
    EXPECT_NEAR(PrintScale(875 * 5, 10000, 1200), 5.0, 1e-9);
}

TEST(PrintPage, PageImageIsWhiteWithTheHeadingAndLists) {
    test::app();
    const TFlightLog log = merged(test::MakeLog());
    TLogPrintForm page(log);
    EXPECT_FALSE(page.isVisible());
    const QImage img = page.image();
    ASSERT_EQ(img.size(), QSize(875, 793));
    test::save_png(img, "print_page.png");
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(872, 790), qRgb(255, 255, 255));
    // Ink in the heading row, in the rule under it, and in the route area.
    const auto dark_in = [&img](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(dark_in(QRect(28, 24, 200, 16)), 40);
    EXPECT_GT(dark_in(QRect(28, 48, 800, 1)), 700);
    EXPECT_GT(dark_in(QRect(28, 710, 300, 16)), 20);
    EXPECT_EQ(dark_in(QRect(600, 760, 260, 30)), 0);
}

}  // namespace
}  // namespace tripsheet
