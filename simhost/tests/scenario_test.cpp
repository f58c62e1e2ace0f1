// Scenarios: parsing, running on a host, and the simhost program end to end.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "platform/fsuipc/server.h"
#include "platform/sound/sound.h"
#include "platform/winsys/services.h"
#include "platform/winsys/shared_memory.h"
#include "simhost/scenario.h"
#include "simhost/tests/fixture.h"

namespace simhost {
namespace {

using ::testing::HasSubstr;

TEST(ScenarioParse, ReportsEveryBadLineWithItsNumber) {
    const auto p = parse_scenario(
        "# a comment\n"
        "set altitude 1000\n"
        "frames x\n"
        "click TELM 1\n"
        "expect var altitude =< 3\n"
        "print tooltip TELM 1 2\n"
        "expect tooltip TELM 1 2 \"unterminated\n"
        "launch rockets\n"
        "hold TELM 1 2 300 middle\n"
        "traffic 96 1 0 0 0 0\n"
        "expect element TELM 1 colour == 3\n"
        "   \n"
        "expect window 21 open  # trailing comment\n");
    EXPECT_EQ(p.commands.size(), 3u);
    ASSERT_EQ(p.errors.size(), 8u);
    EXPECT_THAT(p.errors[0], HasSubstr("line 3"));
    EXPECT_THAT(p.errors[1], HasSubstr("line 4"));
    EXPECT_THAT(p.errors[2], HasSubstr("line 5"));
    EXPECT_THAT(p.errors[3], HasSubstr("unterminated"));
    EXPECT_THAT(p.errors[4], HasSubstr("unknown command"));
    EXPECT_THAT(p.errors[5], HasSubstr("line 9"));
}

// Gives these tests make_host() from HostFixture; a test starts the host itself before it runs a
// scenario.
class ScenarioRun : public testing::HostFixture {};

// What may be named as a scenario: a file the host cannot take comes back
// with the reason (a FIFO would hold the host, a link to a device never
// ends); an empty file is an empty scenario.
TEST(ScenarioParse, ScenarioFilesAreReadOnlyWhenRegularAndBounded) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("simhost-scenario-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The lambdas capture nothing, so they convert to the plain function pointer in make.
    // "missing" creates no file at all, and "oversized" goes one byte over kScenarioFileLimit, so
    // the smallest size that must be refused is the one tested.
    const struct {
        const char* what;
        void (*make)(const fs::path&);
        const char* why;  // "" read
    } cases[] = {
        {"missing", [](const fs::path&) {}, "no such file"},
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, "is a folder"},
        {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "is not a regular file"},
        {"oversized", [](const fs::path& f) { std::ofstream(f) << std::string(kScenarioFileLimit + 1, '#'); }, "is too large ("},
        {"empty", [](const fs::path& f) { std::ofstream{f}; }, ""},
        {"sound", [](const fs::path& f) { std::ofstream(f) << "frames 1\n"; }, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, since the folder, the FIFO and the links stay in place until
        // the end and would be in the way of the next case.
        const fs::path file = dir / ("case" + std::to_string(++n) + ".scn");
        c.make(file);
        std::string why;
        const std::optional<std::string> text = read_scenario_file(file, &why);
        // An empty reason in the table means the file must be read. The text is then parsed too,
        // which shows that an empty file yields no errors rather than being refused.
        EXPECT_EQ(text.has_value(), *c.why == '\0');
        if (*c.why != '\0') EXPECT_NE(why.find(c.why), std::string::npos) << why;
        else EXPECT_TRUE(parse_scenario(*text).errors.empty());
    }
    // Removes the link to the device itself; remove_all does not follow symbolic links.
    fs::remove_all(dir);
}

TEST_F(ScenarioRun, DrivesTheHostAndChecksExpectations) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::ostringstream out;
    const auto result = run_scenario(*host,
                                     "set altitude 1234\n"
                                     "set nav1_frequency 0x1110\n"
                                     "set atc_id \"D-ANFA\"\n"
                                     "frames 2\n"
                                     "print var altitude\n"
                                     "print var nav1_frequency\n"
                                     "print var atc_id\n"
                                     "expect var altitude == 1234\n"
                                     "expect var 74 > 2000\n"
                                     "clickwin 0 110 290\n"
                                     "expect window 21 open\n"
                                     "expect key battery_master_toggle 0\n"
                                     "expect keycount 0x102C1 1\n"
                                     "expect nokey pushback_toggle\n"
                                     "set pushback_running 1\n"
                                     "frames 1\n"
                                     "expect key pushback_toggle\n"
                                     "expect var pushback_running == 0\n"
                                     "hold TELM 15 15 300\n"
                                     "expect tooltip TELM 15 15 \"Altitude: 1234ft\"\n"
                                     "fail 20 on\n"
                                     "frames 1\n"
                                     "print elements TELM\n"
                                     "expect element TELM 2 shown == 0\n"
                                     "expect element TELM 5 index == 1\n"
                                     "expect element TELM 6 fy == 0.7 0.06\n"
                                     "expect text TELM 3 \"01234\"\n"
                                     "wait 1000\n"
                                     "expect env TESTMOD_T100 \"15\"\n"
                                     "print keys\n"
                                     "click TELM 500 500\n"
                                     "expect block FM_Panel fmc_visible == 0\n"
                                     "close 21\n"
                                     "print window 21\n"
                                     "reload\n"
                                     "expect env TESTMOD_LOADS \"LL\"\n"
                                     "fsuipc 0x31F4 4 2\n"
                                     "expect fsuipc 0x31F0 4 == 2\n"
                                     "print fsuipc 0x31F0 4\n"
                                     "pause on\n"
                                     "model on\n"
                                     "traffic 1 4242 48.5 11.25 5000 -512\n"
                                     "expect fsuipc 0xF0A8 4 == 4242\n"
                                     "expect fsuipc 0xF0BC 2 == -512\n"
                                     "close 0\n"
                                     "open 21\n"
                                     "print services\n"
                                     "frames 1\n"
                                     "print services\n",
                                     out);
    // Numbers are printed in the form that suits the variable: the altitude in decimal, the
    // frequency in hexadecimal and the id in quotes.
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("altitude = 1234\n"));
    EXPECT_THAT(text, HasSubstr("nav1_frequency = 0x1110\n"));
    EXPECT_THAT(text, HasSubstr("atc_id = \"D-ANFA\"\n"));
    EXPECT_THAT(text, HasSubstr("TELM[2] kind 1 picture 1030 hidden angle 0 failure 3\n"));
    EXPECT_THAT(text, HasSubstr("TELM[3] kind 2 picture -1 shown text \"01234\" failure 1\n"));
    EXPECT_THAT(text, HasSubstr("key battery_master_toggle 0 at "));
    EXPECT_THAT(text, HasSubstr("window 21 closed\n"));
    EXPECT_THAT(text, HasSubstr("fsuipc 0x31F0 = 2\n"));
    // A single substring over several lines, so it pins the order of the service calls and also
    // that no other line comes between them.
    EXPECT_THAT(text, HasSubstr("service TSYS 17\nservice TSND 17\nservice TELM 17\nservice TREG 17\nservice TWIN 16\n"
                                "service TWIN 6\nservice TWIN 10\nservice TWIN 7\n"));
    // Read from the host's memory after the run. The traffic command with index 1 fills the second
    // 40-byte record, and the latitude is a float 4 bytes into it.
    EXPECT_FLOAT_EQ(host->fsuipc().get<float>(fsuipc::kOffTraffic + 40 + 4), 48.5f);
    // Failed: the altitude bound, the click beside every hot spot and the
    // block nobody created.
    EXPECT_FALSE(result.ok);
    // The script has 19 expect lines, but the one on the block that does not exist ends as an
    // error before anything is compared and is not counted, which leaves 18.
    EXPECT_EQ(result.expectations, 18);
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(result.failures, 1);
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_THAT(result.errors[0], HasSubstr("line 9: expected 74 > 2000, is 1234"));
    EXPECT_THAT(result.errors[1], HasSubstr("line 31: no hot spot"));
    EXPECT_THAT(result.errors[2], HasSubstr("line 32: FM_Panel does not exist"));
}

// A temperature a scenario sets is kept as a deviation from the standard
// atmosphere through later climbs, also when it equals the value the host
// had just published itself, through either of the two variables.
TEST_F(ScenarioRun, SetTemperatureIsKeptAsADeviationWhateverItsValue) {
    // The standard atmosphere in Celsius: 15 at sea level and 1.9812 less for every 1000 ft, so
    // -4.812 at 10,000 ft and -24.624 at 20,000 ft.
    const auto isa = [](double ft) { return 15.0 - 0.0019812 * ft; };
    struct Case {
        const char* what;
        const char* set;  // the scenario line, written at sea level after a published frame
        double set_c;     // the temperature it means
    };
    // Variable 350 holds the temperature divided by 256: 0.05859375 * 256 = 15 and -0.01953125 *
    // 256 = -5. Two cases write exactly the value already published, where a host that looked only
    // for a changed value would miss the setting.
    const Case cases[] = {
        {"341 at the published 15 C", "set outside_temperature 15", 15},
        {"350 at the published 15 C", "set 350 0.05859375", 15},
        {"341 at 25 C", "set outside_temperature 25", 25},
        {"350 at -5 C", "set 350 -0.01953125", -5},
    };
    for (const Case& c : cases) {
        // A new host for each case, so that the deviation kept from one case cannot carry over
        // into the next.
        auto host = make_host();
        ASSERT_TRUE(host->start());
        std::ostringstream out, expect;
        // Set at sea level, taken at 10,000 ft: the temperature holds there
        // and keeps its deviation further up.
        const double deviation = c.set_c - isa(10000);
        // For 25 C the deviation at 10,000 ft is 25 + 4.812 = 29.812, so 20,000 ft must give
        // -24.624 + 29.812 = 5.188 C. The first frame has to come before the set line, because it
        // publishes the 15 C that the setting is written over. The stream prints six significant
        // digits, which stays within the tolerances given on the lines.
        expect << "set altitude 0\nframes 1\nexpect var outside_temperature == 15 0.001\n"
               << c.set << "\nset altitude 10000\nframes 1\n"
               << "expect var outside_temperature == " << c.set_c << " 0.001\n"
               << "set altitude 20000\nframes 2\n"
               << "expect var outside_temperature == " << isa(20000) + deviation << " 0.001\n"
               << "expect var 350 == " << (isa(20000) + deviation) / 256.0 << " 0.00001\n";
        const auto result = run_scenario(*host, expect.str(), out);
        EXPECT_TRUE(result.ok) << c.what << "\n" << out.str() << (result.errors.empty() ? "" : result.errors.front());
    }
}

// Runs a command, returning its exit status and standard output.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    // The command goes through the shell, so callers can use redirections. Only standard output
    // reaches the pipe; a caller that wants standard error as well adds 2>&1.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {-1, out};
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // Called once the output has been read to its end, so the program is not cut off while still
    // writing. pclose waits for it and returns a wait status, which must be decoded to get the
    // exit code.
    const int status = ::pclose(p);
    // A program ended by a signal gives -1, which no exit code can equal, so it cannot pass for
    // one of the expected results.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(ScenarioRun, PanelsRebuiltWithTheModuleKept) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::ostringstream out;
    // TESTMOD_SAVED follows the frames run: 3 at the first reinstall, then 3 + 2 = 5 at the
    // reconnect. The single "L" shows the module was not loaded again, unlike after reload, which
    // gives "LL". Starting from the 40 put in, two more frames make 42.
    const auto result = run_scenario(*host,
                                     "frames 3\n"
                                     "reinstall\n"
                                     "expect env TESTMOD_SAVED \"3\"\n"
                                     "frames 2\n"
                                     "reconnect\n"
                                     "expect env TESTMOD_SAVED \"5\"\n"
                                     "expect env TESTMOD_LOADS \"L\"\n"
                                     // A value put in between pre-kill and post-install is restored.
                                     "reinstall TESTMOD_SAVED=40\n"
                                     "frames 2\n"
                                     "reinstall\n"
                                     "expect env TESTMOD_SAVED \"42\"\n",
                                     out);
    EXPECT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.expectations, 4);
    // An argument without an equals sign is not a setting, so the line is refused.
    EXPECT_FALSE(run_scenario(*host, "reinstall extra\n", out).ok);
    // Settings of the saved state go in between the pre-kill and the post-install.
    EXPECT_TRUE(run_scenario(*host, "reinstall TESTMOD_EXTRA=7 TESTMOD_EMPTY=\nexpect env TESTMOD_EXTRA \"7\"\n", out).ok);
    EXPECT_TRUE(run_scenario(*host, "night 0.5\n", out).ok);
    EXPECT_DOUBLE_EQ(host->night(), 0.5);
    // A value outside the range makes the run fail; 0.5 was taken just before.
    EXPECT_FALSE(run_scenario(*host, "night 2\n", out).ok);
    EXPECT_FALSE(run_scenario(*host, "reinstall =1\n", out).ok);
    host->stop();
    EXPECT_FALSE(run_scenario(*host, "reconnect\n", out).ok);  // no module running
}

// A headless host hands out its recording device and answers boxes; the
// scenario sees what sounded and what was shown.
TEST_F(ScenarioRun, HeadlessSoundsAndBoxes) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    // Opened after the host has started, since the running headless host is what supplies the
    // recording device.
    auto device = snd::open_default_device();
    ASSERT_NE(device, nullptr);
    std::unique_ptr<snd::Buffer> chime;
    // At 16 bits and one channel a sample takes 2 bytes, so 2000 bytes are 1000 samples, and at
    // 10000 a second they last 100 ms. The script's wait of 150 ms therefore runs past the end of
    // the sound.
    const std::vector<std::byte> pcm(2000);  // 100 ms at 10000 Hz
    ASSERT_EQ(device->create_filled(snd::WaveFormat::pcm(1, 10000, 16), pcm, snd::caps_default, chime), snd::Result::ok);
    // The label is the name by which the scenario lines find this buffer.
    chime->set_label("IDR_DING");
    chime->play(false);
    // The call returns with an answer instead of waiting for a user, and the text is kept for the
    // expect box line.
    EXPECT_EQ(ws::message_box("DirectSound: IDR_DING failed", "DEBUG"), ws::MsgAnswer::ok);
    std::ostringstream out;
    auto result = run_scenario(*host,
                               "expect sound IDR_DING playing\n"
                               "expect soundcount IDR_DING 1\n"
                               "expect box \"DirectSound: IDR_DING failed\"\n"
                               "wait 150\n"
                               "expect sound IDR_DING stopped\n"
                               "clearsounds\n"
                               "expect soundcount IDR_DING 0\n"
                               "print sounds\n",
                               out);
    EXPECT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.expectations, 5);
    // clearsounds sets the number of starts back to 0 but does not forget the buffer, which is
    // still listed as stopped.
    EXPECT_THAT(out.str(), HasSubstr("sound IDR_DING stopped starts 0"));
    // A label nobody has used is an error even when "stopped" is expected, so a misspelt name
    // can't pass as a silent sound. The next line does the same for an unknown state word.
    EXPECT_FALSE(run_scenario(*host, "expect sound IDR_NONE stopped\n", out).ok);
    EXPECT_FALSE(run_scenario(*host, "expect sound IDR_DING loud\n", out).ok);
    // Released in the reverse order of creation: the buffer, then the device it came from, then
    // the host.
    chime.reset();
    device.reset();
    host->stop();
}

TEST_F(ScenarioRun, ReinstallSetsSavedValuesBeforeThePostInstall) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    std::ostringstream out;
    // A setting is split at its first equals sign, so TESTMOD_OTHER gets the value a=b. It also
    // survives the second reinstall, which names no settings. The 42 is the 40 put in plus two
    // frames, which shows the value was in place before the module restored its state.
    const auto result = run_scenario(*host,
                                     "reinstall TESTMOD_SAVED=40 TESTMOD_OTHER=a=b\n"
                                     "frames 2\n"
                                     "reinstall\n"
                                     "expect env TESTMOD_SAVED \"42\"\n"
                                     "expect env TESTMOD_OTHER \"a=b\"\n",
                                     out);
    EXPECT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors[0]);
    // Refused already by the parser, so such a line is reported without any host.
    EXPECT_FALSE(parse_scenario("reinstall =1\n").errors.empty());
}

TEST_F(ScenarioRun, BlockFieldsWrittenAsThePeerWrites) {
    auto host = make_host();
    ASSERT_TRUE(host->start());
    // The test plays the other program and creates the blocks first, because the block command
    // works on an existing one and does not create it. FM_Change is left out on purpose, for the
    // last line of the script.
    const ws::HANDLE plan = ws::CreateFileMapping("FM_Flight_Plan", 6156);
    const ws::HANDLE panel = ws::CreateFileMapping("FM_Panel", 108);
    ASSERT_NE(plan, 0u);
    ASSERT_NE(panel, 0u);
    // A length of 0 maps the whole block. The view stays open during the run, so the checks below
    // see the very bytes the commands wrote.
    auto* bytes = static_cast<unsigned char*>(ws::MapViewOfFile(plan, ws::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    std::ostringstream out;
    const auto result = run_scenario(*host,
                                     "block FM_Flight_Plan wpt[3].lat 47.5\n"
                                     "block FltPlan hold_pt[0].corner_lon[2] -8.25\n"
                                     "block FM_Flight_Plan wpt[98].ident \"LSZH01\"\n"
                                     "block FM_Flight_Plan vpt[2] 3.5\n"
                                     "block Panel n1_request 2\n"
                                     "expect block FM_Panel n1_request == 2\n"
                                     "expect block FM_Flight_Plan wpt[3].lat == 47.5\n"
                                     "block FM_Panel n1_request 1.5\n"
                                     "block FM_Flight_Plan wpt[99].lat 1\n"
                                     "block FM_Flight_Plan wpt[3].height 1\n"
                                     "block FM_Flight_Plan wpt.lat 1\n"
                                     "block FM_Flight_Plan hold_pt[0].corner_lon[4] 1\n"
                                     "block FM_Change panel_change 2\n",
                                     out);
    // Both expectations hold, so there are no failures; the refused writes show up in errors
    // alone.
    EXPECT_EQ(result.failures, 0);
    ASSERT_EQ(result.errors.size(), 6u);
    EXPECT_THAT(result.errors[0], HasSubstr("line 8: not a 32-bit integer"));
    EXPECT_THAT(result.errors[4], HasSubstr("line 12: no field"));
    EXPECT_THAT(result.errors[5], HasSubstr("FM_Change does not exist"));
    // Copies the four bytes instead of casting the pointer, which avoids reading a float through
    // an unrelated byte type.
    auto f32_at = [&](std::size_t offset) {
        float v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    // The waypoints start at byte 52 and take 52 bytes each, so wpt[3] starts at 208 and its
    // latitude is at 216. The values in the script are exact in binary, so they can be compared
    // without a tolerance.
    EXPECT_EQ(f32_at(52 + 3 * 52 + 8), 47.5f);
    // Corners are stored as latitude and longitude pairs, so corner_lon[2] is word 2 * 2 + 1 = 5.
    EXPECT_EQ(f32_at(5312 + 5 * 4), -8.25f);  // corner C's longitude: word 5 of the hold
    EXPECT_EQ(f32_at(5264 + 8), 3.5f);
    // Index 98 is the last waypoint, starting at byte 5148. The length of 6 is given because the
    // text is compared without relying on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 52 + 98 * 52), 6), "LSZH01");
    ws::UnmapViewOfFile(bytes);
    ws::CloseHandle(plan);
    ws::CloseHandle(panel);
}

// A block found at another size than its own (another program's under the
// name, smaller or larger): `block`, `expect block` and `print block` refuse
// it, named with both sizes, and touch no byte of it.
TEST_F(ScenarioRun, ABlockOfAnotherSizeIsNeitherReadNorWritten) {
  auto host = make_host();
  ASSERT_TRUE(host->start());
  // 6155 and 6157 miss the right size by a single byte on either side, so neither "at least" nor
  // "at most" would be enough as a check; 16 and 8192 are far off.
  for (const std::uint32_t size : {16u, 6155u, 6157u, 8192u}) {
    SCOPED_TRACE(size);
    const ws::HANDLE plan = ws::CreateFileMapping("FM_Flight_Plan", size);
    ASSERT_NE(plan, 0u);
    auto* bytes = static_cast<unsigned char*>(ws::MapViewOfFile(plan, ws::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    // A copy of every byte, so the comparison after the run notices a write anywhere in the block.
    const std::vector<unsigned char> before(bytes, bytes + size);
    std::ostringstream out;
    const auto result = run_scenario(*host,
                                     "block FM_Flight_Plan cur_hold 3\n"
                                     "block FM_Flight_Plan dept_id \"EDDH\"\n"
                                     "print block FM_Flight_Plan cur_hold\n"
                                     "expect block FltPlan num_wpt == 0\n",
                                     out);
    // Each of the four lines must give its own error, the last one too, although it uses the short
    // name; the message still gives the full one.
    ASSERT_EQ(result.errors.size(), 4u) << out.str();
    for (const std::string& e : result.errors)
      EXPECT_THAT(e, HasSubstr("the shared memory \"FM_Flight_Plan\" is " + std::to_string(size) +
                               " bytes, not the block's 6156"));
    EXPECT_EQ(out.str().find("cur_hold ="), std::string::npos) << out.str();
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), before);
    ws::UnmapViewOfFile(bytes);
    // Closed within the loop so that the next round can create the block under the same name with
    // another size.
    ws::CloseHandle(plan);
  }
}

TEST_F(ScenarioRun, ProgramListsGaugesAndRunsAScenarioHeadless) {
    auto [list_status, list] = run(std::string(SIMHOST_PROGRAM) + " --list-gauges " + SIMHOST_TEST_MODULE);
    EXPECT_EQ(list_status, 0);
    EXPECT_THAT(list, HasSubstr("slot name    width elements hot spots callback\n"));
    EXPECT_THAT(list, HasSubstr("2    TELM      120       10         4 yes\n"));
    EXPECT_THAT(list, HasSubstr("4    TREG       90        0         0 yes\n"));

    const auto dir = std::filesystem::temp_directory_path() / ("simhost-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Aircraft" / "Test" / "panel");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(dir / "Aircraft" / "Test" / "panel" / "panel.cfg") << testing::kStandardPanel;
    std::ofstream(dir / "flight.txt") << "set altitude 250\nframes 3\nprint var altitude\nprint var tick_count\nexpect var altitude == 250\n";
    // The folder was created as Test but is asked for as test, so a status of 0 also shows that
    // the aircraft path is found whatever its case.
    auto [status, out] = run(std::string(SIMHOST_PROGRAM) + " --simroot " + dir.string() + " --module " + SIMHOST_TEST_MODULE +
                             " --aircraft Aircraft/test --scenario " + (dir / "flight.txt").string() + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("altitude = 250\n"));
    // The count stands at 2 after three frames, not at 3.
    EXPECT_THAT(out, HasSubstr("tick_count = 2\n"));
    EXPECT_THAT(out, HasSubstr("passed 1 of 1 expectations\n"));

    // Nothing sets the altitude here, so the expectation is not met and the program must exit with
    // 1. A wrong call exits with 2, so a calling script can tell the two apart.
    std::ofstream(dir / "bad.txt") << "expect var altitude == 1\n";
    auto [bad_status, bad_out] = run(std::string(SIMHOST_PROGRAM) + " --simroot " + dir.string() + " --module " + SIMHOST_TEST_MODULE +
                                     " --aircraft Aircraft/Test --scenario " + (dir / "bad.txt").string() + " 2>&1");
    EXPECT_EQ(bad_status, 1);
    EXPECT_THAT(bad_out, HasSubstr("FAILED 0 of 1 expectations"));
    std::filesystem::remove_all(dir);
}

TEST_F(ScenarioRun, HelpPrintsTheUsageAndAWrongCallExitsTwo) {
    // Standard error is dropped, so the usage text found here must have come on standard output.
    auto [help_status, help] = run(std::string(SIMHOST_PROGRAM) + " --help 2>/dev/null");
    EXPECT_EQ(help_status, 0);
    EXPECT_THAT(help, HasSubstr("usage: simhost --list-gauges MODULE\n"));
    EXPECT_THAT(help, HasSubstr("--screenshot DIR"));
    for (const char* wrong : {" --no-such-option", " --module only.gau", " stray"}) {
        // The order of the redirections matters: standard error is first sent to the pipe, and
        // only then is standard output dropped. The other way round, both would be lost.
        auto [status, out] = run(std::string(SIMHOST_PROGRAM) + wrong + " 2>&1 >/dev/null");
        EXPECT_EQ(status, 2) << wrong;
        EXPECT_THAT(out, HasSubstr("usage: simhost")) << wrong;  // on standard error
    }
}

}  // namespace
}  // namespace simhost
