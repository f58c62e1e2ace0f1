// Where a program's output may go, judged without opening it, and program
// text on its way to the terminal in the locale's encoding.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/winsys/locale_text.h"
#include "platform/winsys/output_place.h"

namespace {

namespace fs = std::filesystem;

class OutputPlace : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("av-output-place-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        std::ofstream(dir / "file") << "x";
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
        fs::create_symlink(dir / "folder", dir / "link-to-folder");
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Every kind of place in an output file's or folder's stead: what is taken,
// and what is refused with its reason, judged at once (a FIFO without a
// reader is never opened).
TEST_F(OutputPlace, FilesAndFoldersAreJudgedByWhatStandsThere) {
    struct Case {
        std::string path;
        const char* as_file;    // "" taken, else a part of the reason
        const char* as_folder;
    } cases[] = {
        {(dir / "file").string(), "", "is a regular file, not a folder"},
        {(dir / "new").string(), "", ""},
        {(dir / "folder").string(), "is a folder, not a regular file", ""},
        {(dir / "link-to-folder").string(), "is a folder, not a regular file", ""},
        {(dir / "fifo").string(), "is a FIFO, not a regular file", "is a FIFO, not a folder"},
        {(dir / "link-to-fifo").string(), "is a FIFO, not a regular file", "is a FIFO, not a folder"},
        {"/dev/full", "is a device, not a regular file", "is a device, not a folder"},
        {"/dev/null", "is a device, not a regular file", "is a device, not a folder"},
        {(dir / "missing" / "new").string(), "lies in a folder that is not there", ""},
        {(dir / "missing" / "deeper" / "new").string(), "lies in a folder that is not there", ""},
        {(dir / "file" / "new").string(), "which is a regular file, not a folder", "which is a regular file, not a folder"},
        {(dir / "fifo" / "x" / "y").string(), "lies in a folder that is not there", "which is a FIFO, not a folder"},
        {"", "is empty", "is empty"},
        {"relative-new-name", "", ""},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string file = ws::output_file_refusal(c.path);
        const std::string folder = ws::output_folder_refusal(c.path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
        if (*c.as_file == 0) EXPECT_EQ(file, "") << c.path;
        else EXPECT_NE(file.find(c.as_file), std::string::npos) << c.path << ": " << file;
        if (*c.as_folder == 0) EXPECT_EQ(folder, "") << c.path;
        else EXPECT_NE(folder.find(c.as_folder), std::string::npos) << c.path << ": " << folder;
    }
    EXPECT_FALSE(fs::exists(dir / "new")) << "judging makes nothing";
}

// Output that does not reach its place is told with the system's reason.
TEST(OutputFailure, ALostWriteIsToldAndAKeptOneIsNot) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::fputs("screens", full);
    EXPECT_EQ(ws::output_failure(full), "No space left on device");
    std::fclose(full);

    std::ofstream lost("/dev/full");
    lost << std::string(100000, 'x');
    EXPECT_FALSE(ws::output_failure(lost).empty());

    std::ostringstream kept;
    kept << "screens";
    EXPECT_EQ(ws::output_failure(kept), "");
}

// A box's "ä" (0xE4 in the programs' text) reaches a UTF-8 terminal as the
// letter, a Latin-1 one as its byte and an ASCII one as its nearest form;
// control bytes never reach any of them raw.
TEST(LocaleText, ProgramTextIsWrittenInTheTerminalsEncoding) {
    const std::string box = "Unable to write to M\xE4rz.pdf \x80 5\nnext line\x1B[2J";
    EXPECT_EQ(ws::text_in_encoding(box, "UTF-8"),
              "Unable to write to M\xC3\xA4rz.pdf \xE2\x82\xAC 5\nnext line\\x1B[2J");
    EXPECT_EQ(ws::text_in_encoding(box, "ISO-8859-1").substr(0, 21), "Unable to write to M\xE4");
    const std::string ascii = ws::text_in_encoding(box, "ANSI_X3.4-1968");
    EXPECT_EQ(ascii.substr(0, 20), "Unable to write to M");
    EXPECT_TRUE(ascii[20] == 'a' || ascii[20] == '?') << ascii;  // as the C library transliterates
    for (const char c : ascii) EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << ascii;
    EXPECT_NE(ascii.find("\nnext line\\x1B[2J"), std::string::npos) << ascii;
    // The bytes Windows-1252 leaves unassigned would be C1 controls there.
    EXPECT_EQ(ws::text_in_encoding("a\x9D\x81z", "UTF-8"), "a\\x9D\\x81z");
    // A box's line ends, as its text writes them, are the terminal's.
    EXPECT_EQ(ws::text_in_encoding("one\rtwo\r\nthree\n\rfour\r", "UTF-8"), "one\ntwo\nthree\n\nfour\n");

    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(ws::locale_text("M\xE4rz"), "M\xC3\xA4rz");
    ::unsetenv("LC_ALL");
}

}  // namespace
