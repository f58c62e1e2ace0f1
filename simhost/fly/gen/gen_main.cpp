// flightgen: flights drawn at random from the world, seeded.
//
//   flightgen --seed N [--count N] [--first N] [--simroot DIR] [--out DIR]
//
// Writes NAME.flight and NAME.cdu (NAME gen_SEED_INDEX) for the flights
// FIRST to FIRST + COUNT - 1 of the seed into DIR and prints each name on a
// line.  The same seed and index draw the same flight again.  What was left
// out of the draws (ILS runways whose data disagree, draws the runner or the
// FMC would refuse) and what a draw changed (a cruise level lowered, a wind
// turned round; "changed NAME: why") goes to DIR/left_out.txt, a line each,
// and its count to the standard error.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/runtime/command_line.h"
#include "platform/runtime/terminal_text.h"
#include "platform/winsys/output_place.h"
#include "platform/winsys/paths.h"
#include "simhost/fly/gen/flight_gen.h"
#include "simhost/fly/gen/gen_world.h"

namespace {

const char* const k_usage =
    "usage: flightgen --seed N [--count N] [--first N] [--simroot DIR] [--out DIR]\n"
    "Draws ILS approach flights at random from the laid-out root's world, seeded, and writes\n"
    "each flight file and CDU key script (gen_SEED_INDEX.flight, .cdu), and what was left out of\n"
    "the draws or changed in them and why (left_out.txt).\n"
    "  --seed N       the draws' seed (a whole number)\n"
    "  --count N      how many flights (default 50)\n"
    "  --first N      the index of the first (default 0): one flight again is --first I --count 1\n"
    "  --simroot DIR  the laid-out simulator root (else AV_SIMROOT)\n"
    "  --out DIR      where the files go (default: the current folder)\n"
    "  --help         print this text\n";

// A file of the output written whole, or the reason on standard error.
bool write_whole(const std::filesystem::path& file, const std::string& text) {
    std::ofstream f(file, std::ios::binary);
    if (f) f << text;
    if (f) f.close();
    if (f) return true;
    std::cerr << "flightgen: cannot write " << rt::terminal_safe(file.string()) << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (rt::wants_help(argc, argv)) return rt::print_usage(k_usage, "flightgen", true);
    // Every value checked wherever its option stands, the reason first.
    constexpr long long kLargestSeed = 999999999999999999;  // 18 digits, as scripts/fly-generated takes
    const auto refused = [](const std::string& why) {
        std::cerr << "flightgen: " << rt::terminal_safe(why) << "\n";
        return rt::print_usage(k_usage, "flightgen", false);
    };
    if (const std::string why = rt::refused_value(
            argc, argv,
            {rt::whole_option("--seed", 0, kLargestSeed, "a whole number from 0 to " + std::to_string(kLargestSeed)),
             rt::whole_option("--count", 1, 10000, "a whole number from 1 to 10000"),
             rt::whole_option("--first", 0, 1000000, "a whole number from 0 to 1000000"),
             rt::option_taking("--simroot", "a folder", ws::names_folder, "a folder that is there"),
             rt::ValuedOption{"--out", "a folder", rt::judged_by(ws::output_folder_refusal)}});
        !why.empty())
        return refused(why);
    std::filesystem::path simroot, out = ".";
    if (const char* r = std::getenv("AV_SIMROOT")) simroot = r;
    long long seed = 0, count = 50, first = 0;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::size_t eq = a.find('=');
        const std::string key = a.starts_with("--") && eq != std::string::npos ? a.substr(0, eq) : a;
        const bool inline_value = key != a;
        const bool valued = key == "--seed" || key == "--count" || key == "--first" || key == "--simroot" || key == "--out";
        if (!valued) return refused((a.starts_with("-") ? "unknown option " : "unexpected word ") + a);
        const std::string value = inline_value ? a.substr(eq + 1) : argv[++i];  // there: checked above
        if (key == "--seed") seed = *rt::whole_within(value, 0, kLargestSeed), seeded = true;
        else if (key == "--count") count = *rt::whole_within(value, 1, 10000);
        else if (key == "--first") first = *rt::whole_within(value, 0, 1000000);
        else if (key == "--simroot") simroot = value;
        else out = value;
    }
    if (!seeded) return refused("--seed is needed");
    if (simroot.empty()) return refused("no simulator root: --simroot DIR or AV_SIMROOT");
    std::string error;
    const auto world = fly::gen::load_world(simroot, error);
    if (!world) {
        std::cerr << "flightgen: " << error << "\n";
        return 1;
    }
    if (std::error_code made; !std::filesystem::create_directories(out, made) && made) {
        std::cerr << "flightgen: cannot make the output folder " << rt::terminal_safe(out.string()) << ": " << made.message() << "\n";
        return 1;
    }
    std::vector<fly::gen::LeftOut> left_out = world->left_out;
    const std::size_t from_world = left_out.size();
    int procedures = 0, sids = 0, stars = 0, airways = 0, holds = 0, hops = 0;
    for (long long i = first; i < first + count; ++i) {
        const auto d = fly::gen::draw(*world, static_cast<std::uint64_t>(seed), static_cast<int>(i), &left_out);
        if (!d) {
            std::cerr << "flightgen: no flight could be drawn (seed " << seed << ", flight " << i << ")\n";
            return 1;
        }
        if (!write_whole(out / (d->name + ".flight"), fly::gen::flight_text(*d)) ||
            !write_whole(out / (d->name + ".cdu"), fly::gen::cdu_text(*d)))
            return 1;
        std::cout << d->name << "\n";
        procedures += fly::gen::flies_restricted_procedure(*d);
        sids += d->sid.has_value(), stars += d->star.has_value(), holds += d->hold, hops += d->short_hop;
        airways += std::any_of(d->steps.begin(), d->steps.end(), [](const fly::gen::RouteStep& st) { return !st.airway.empty(); });
    }
    std::cerr << "flightgen: of " << count << " flights " << procedures << " fly a SID or a STAR with restrictions (" << sids
              << " a SID, " << stars << " a STAR), " << airways << " an airway, " << holds << " a hold, " << hops << " a short hop\n";
    std::string left_text;
    std::size_t changed = 0;
    for (const auto& l : left_out) {
        left_text += l.what + ": " + l.why + "\n";
        changed += l.what.starts_with("changed ");
    }
    if (!write_whole(out / "left_out.txt", left_text)) return 1;
    if (const std::string lost = ws::output_failure(std::cout); !lost.empty()) {
        std::cerr << "flightgen: cannot write the standard output: " << lost << "\n";
        return 1;
    }
    const std::size_t dropped = left_out.size() - from_world - changed;
    std::cerr << "flightgen: left out " << from_world << " ILS runway" << (from_world == 1 ? "" : "s") << " of the world and "
              << dropped << " draw" << (dropped == 1 ? "" : "s") << " the runner or the FMC would refuse; changed " << changed
              << " draw" << (changed == 1 ? "" : "s") << " (each with why in " << (out / "left_out.txt").string() << ")\n";
    return 0;
}
