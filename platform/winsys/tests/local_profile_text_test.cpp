// Profile files saved as "Unicode" (UTF-16 with a byte-order mark) or with
// lone carriage returns read as the same text as the plain file, and a write
// keeps the file's encoding, its line ends and every character it did not edit.

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"

namespace {

namespace fs = std::filesystem;

// The write test leans on this text's shape: WEIGHT_AND_BALANCE is the last section, so a key
// added to it lands at the very end, and "3000" occurs once. The title holds a byte above 0x7F, so
// the encodings differ in more than zero padding. Each line must end in CRLF, since the other
// forms are made by replacing those pairs.
const std::string kAircraftCfg =
    "[fltsim.0]\r\n"
    "title=ATR 72-500 \xC9tude\r\n"
    "[WEIGHT_AND_BALANCE]\r\n"
    "empty_weight = 27557.0 // basic\r\n"
    "station_load.0 = \"170, 6.5, 0, 0\"\r\n"
    "station_load.1=3000, -10.0, 0, 0\r\n"
    "max_number_of_stations=50\r\n";

// Puts the byte-order mark first, then two bytes for each Windows-1252 byte: 0xC9 becomes C9 00 in
// little-endian order and 00 C9 in big-endian.
std::string utf16(std::string_view ansi, bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ansi) {
        const char16_t u = ws::unicode_of_1252(static_cast<unsigned char>(c));
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little_endian ? lo : hi;
        out += little_endian ? hi : lo;
    }
    return out;
}

// The CRLF text with each line end replaced.
std::string with_line_ends(std::string_view text, std::string_view eol) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\r\n") {
            out += eol;
            // Steps over the line feed as well, which would otherwise be copied after the new line
            // end.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
std::string cr_only(std::string_view text) { return with_line_ends(text, "\r"); }

// The folder's name holds only the process id, so tests run in one process share it. Removing it
// in TearDown gives the next test an empty folder; a pipe left behind would make mkfifo fail.
class ProfileText : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("av_profile_text_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string put(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // Binary mode keeps CR, LF and zero bytes as given. The temporary stream closes at the end
        // of this statement, so the bytes are written out before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string bytes_of(const std::string& path) { return ws::read_file_bytes(path).value_or("<missing>"); }

    fs::path dir_;
};

TEST_F(ProfileText, EveryEncodingReadsTheSameValues) {
    const std::string files[] = {put("crlf.cfg", kAircraftCfg), put("le.cfg", utf16(kAircraftCfg, true)),
                                 put("be.cfg", utf16(kAircraftCfg, false)), put("cr.cfg", cr_only(kAircraftCfg)),
                                 put("lf.cfg", with_line_ends(kAircraftCfg, "\n"))};
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // The UTF-16 files must also give the accented letter back as the single byte 0xC9, since
        // callers get Windows-1252 text whatever the file's encoding.
        EXPECT_EQ(ws::get_profile_string(f, "fltsim.0", "title", "", 256), "ATR 72-500 \xC9tude");
        EXPECT_EQ(ws::get_profile_int(f, "WEIGHT_AND_BALANCE", "empty_weight", -1), 27557);
        EXPECT_EQ(ws::get_profile_string(f, "WEIGHT_AND_BALANCE", "station_load.0", "", 256), "170, 6.5, 0, 0");
        EXPECT_EQ(ws::get_profile_int(f, "WEIGHT_AND_BALANCE", "station_load.1", -1), 3000);
        EXPECT_EQ(ws::get_profile_int(f, "WEIGHT_AND_BALANCE", "max_number_of_stations", -1), 50);
        EXPECT_EQ(ws::profile_keys(f, "WEIGHT_AND_BALANCE").size(), 4u);
    }
}

TEST_F(ProfileText, WritesKeepTheEncodingAndLineEnds) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // the plain file after the same edits, in the file's own form
    };
    // One value is replaced in place and one line added at the end. The offset is found in the
    // original, which holds for the copy because nothing before it has changed.
    const std::string edited = std::string(kAircraftCfg)
                                   .replace(kAircraftCfg.find("3000"), 4, "2500")
                                   .append("station_load.2=80, 1, 0, 0\r\n");
    const Case cases[] = {
        {"crlf.cfg", kAircraftCfg, edited},
        {"le.cfg", utf16(kAircraftCfg, true), utf16(edited, true)},
        {"be.cfg", utf16(kAircraftCfg, false), utf16(edited, false)},
        {"cr.cfg", cr_only(kAircraftCfg), cr_only(edited)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = put(c.name, c.before);
        ASSERT_TRUE(ws::write_profile_string(f, "WEIGHT_AND_BALANCE", "station_load.1", "2500, -10.0, 0, 0"));
        // This key is new, so the writer has to make a whole line, with its line end, in the
        // file's own encoding; the edit before it only changed a value.
        ASSERT_TRUE(ws::write_profile_string(f, "WEIGHT_AND_BALANCE", "station_load.2", "80, 1, 0, 0"));
        EXPECT_EQ(bytes_of(f), c.after);
    }
}

TEST_F(ProfileText, UnicodeCharactersOutsideTheEditSurviveAWrite) {
    // Takes UTF-16 units directly, because the utf16 helper starts from single bytes and could not
    // express the CJK characters.
    auto le = [](std::u16string_view text) {
        std::string out = "\xFF\xFE";
        for (char16_t u : text) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        }
        return out;
    };
    // The two CJK characters have no single-byte form.
    const std::string f = put("unicode.cfg", le(u"[s]\r\ntitle=Z\u00fcrich \u6771\u4eac\r\nk=1\r\n"));
    // The u-umlaut has a Windows-1252 byte, 0xFC, while each CJK character reads as one question
    // mark.
    EXPECT_EQ(ws::get_profile_string(f, "s", "title", "", 64), "Z\xFCrich ??");
    ASSERT_TRUE(ws::write_profile_string(f, "s", "k", "2"));
    EXPECT_EQ(bytes_of(f), le(u"[s]\r\ntitle=Z\u00fcrich \u6771\u4eac\r\nk=2\r\n"));
}

TEST_F(ProfileText, AnUndecodableFileReadsEmptyAndIsNotOverwritten) {
    // The literal is split before the 1 because "\01" would be read as one octal escape.
    static constexpr char bytes[] = "\xFF\xFE[\0s\0]\0\n\0k\0=\0" "1\0\n";  // one byte short of a unit
    // The explicit length is needed because the text holds zero bytes. Leaving off the literal's
    // terminator gives 17 bytes; with it, the final line feed would become a complete unit and the
    // file would decode.
    const std::string odd(bytes, sizeof bytes - 1);
    const std::string f = put("odd.cfg", odd);
    EXPECT_EQ(ws::get_profile_int(f, "s", "k", -1), -1);
    EXPECT_FALSE(ws::write_profile_string(f, "s", "k", "2"));
    EXPECT_EQ(bytes_of(f), odd);
}

// Files no profile resembles are refused unread, named once on standard
// error, and never rewritten; a file just within the limit still reads.
TEST_F(ProfileText, OversizedAndNonRegularFilesAreRefusedUnreadAndLeftAlone) {
    const std::string head = "[s]\r\nk=1\r\n";
    // Padded to exactly kProfileSizeLimit bytes, so the limit itself is still accepted. The blanks
    // form a line without '=', which adds no key.
    const std::string within = put("within.cfg", head + std::string(ws::kProfileSizeLimit - head.size(), ' '));
    EXPECT_EQ(ws::get_profile_int(within, "s", "k", -1), 1);
    EXPECT_EQ(ws::profile_refusal(within), "");
    EXPECT_EQ(ws::profile_refusal((dir_ / "missing.cfg").string()), "");

    // The head is 10 bytes, so this file is 1048576 + 10 = 1048586 bytes, the number expected in
    // the message.
    const std::string huge = put("huge.cfg", head + std::string(ws::kProfileSizeLimit, ' '));
    fs::create_directories(dir_ / "folder.cfg");
    // No process writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.cfg").c_str(), 0600), 0);
    const struct {
        std::string file, why;
    } cases[] = {
        {huge, "is too large (1048586 bytes, at most 1048576)"},
        {(dir_ / "folder.cfg").string(), "is a folder"},
        {(dir_ / "fifo.cfg").string(), "is not a regular file"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ws::get_profile_int(c.file, "s", "k", -1), -1) << c.file;
        // A second read of the same file inside the capture: the single expected line shows that
        // the refusal is not repeated.
        EXPECT_FALSE(ws::profile_value(c.file, "s", "k")) << c.file;
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, c.file + ": refused: " + c.why + "\n") << "once, with the reason";
        EXPECT_EQ(ws::profile_refusal(c.file), c.why);
    }
    // The save says why, whatever error the system last had.
    for (const int stale : {ENOENT, EAGAIN, 0}) {
        // The reason has to come from the refusal itself; one built from errno would change with
        // these values.
        errno = stale;
        EXPECT_FALSE(ws::write_profile_string(huge, "s", "k", "2"));
        EXPECT_EQ(ws::last_write_reason(), "it is too large (1048586 bytes, at most 1048576); it is left as it is");
    }
    EXPECT_EQ(fs::file_size(huge), head.size() + ws::kProfileSizeLimit);
    // A sparse file of 3 GB: its size is looked at before a byte of it is
    // read, by the readers and by the writer alike.
    const std::string sparse = put("sparse.cfg", head);
    // The shift is done in uintmax_t because 3 << 30 does not fit in a 32-bit int.
    fs::resize_file(sparse, std::uintmax_t{3} << 30);
    const std::string sparse_why = "is too large (" + std::to_string(std::uintmax_t{3} << 30) + " bytes, at most 1048576)";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ws::get_profile_int(sparse, "s", "k", -1), -1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ws::profile_refusal(sparse), sparse_why);
    EXPECT_FALSE(ws::write_profile_string(sparse, "s", "k", "2"));
    EXPECT_EQ(ws::last_write_reason(), "it " + sparse_why + "; it is left as it is");
    EXPECT_EQ(fs::file_size(sparse), std::uintmax_t{3} << 30);
}

TEST(ProfileTextCodec, Windows1252RoundTrip) {
    // The counter is an int because an unsigned char would wrap to 0 and never reach 256. Every
    // byte must come back, including those to which Windows-1252 assigns no character, or a
    // rewrite could alter them.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(ws::ansi_of_unicode(ws::unicode_of_1252(static_cast<unsigned char>(c))), c) << c;
    EXPECT_EQ(ws::unicode_of_1252(0x80), u'\u20AC');
    EXPECT_EQ(ws::ansi_of_unicode(u'\u6771'), '?');
}

TEST(ProfileTextLines, LoneCarriageReturnsEndLines) {
    const ws::IniDocument doc{std::string("[a]\rx=1\ry=2\r\n[b]\rz=3")};
    EXPECT_EQ(doc.get("a", "x").value_or(""), "1");
    EXPECT_EQ(doc.get("a", "y").value_or(""), "2");
    EXPECT_EQ(doc.get("b", "z").value_or(""), "3");
    ws::IniDocument edited = doc;
    ASSERT_TRUE(edited.set("a", "w", "0"));
    // The added line ends in a lone CR although the line before it ends in CRLF, and the existing
    // mixed ends stay as they were. It goes after the last key of [a], not at the end of the text.
    EXPECT_EQ(edited.bytes(), "[a]\rx=1\ry=2\r\nw=0\r[b]\rz=3");
}

}  // namespace
