// flightgen: flights drawn at random from the world, seeded.
//
//   flightgen --seed N [--count N] [--first N] [--simroot DIR] [--out DIR]
//
// Writes NAME.flight and NAME.cdu (NAME gen_SEED_INDEX) for the flights
// FIRST to FIRST + COUNT - 1 of the seed into DIR and prints each name on a
// line.  The same seed and index draw the same flight again.  What was left
// out of the draws (ILS runways whose data disagree, draws the runner would
// refuse) goes to DIR/left_out.txt, a line each, and its count to the
// standard error.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/runtime/command_line.h"
#include "simhost/fly/gen/flight_gen.h"
#include "simhost/fly/gen/gen_world.h"

namespace {

const char* const k_usage =
    "usage: flightgen --seed N [--count N] [--first N] [--simroot DIR] [--out DIR]\n"
    "Draws ILS approach flights at random from the laid-out root's world, seeded, and writes\n"
    "each flight file and CDU key script (gen_SEED_INDEX.flight, .cdu), and what was left out of\n"
    "the draws and why (left_out.txt).\n"
    "  --seed N       the draws' seed (a whole number)\n"
    "  --count N      how many flights (default 50)\n"
    "  --first N      the index of the first (default 0): one flight again is --first I --count 1\n"
    "  --simroot DIR  the laid-out simulator root (else AV_SIMROOT)\n"
    "  --out DIR      where the files go (default: the current folder)\n"
    "  --help         print this text\n";

bool whole(const std::string& s, unsigned long long& v) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 19) return false;
    v = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (rt::wants_help(argc, argv)) return rt::print_usage(k_usage, "flightgen", true);
    std::filesystem::path simroot, out = ".";
    if (const char* r = std::getenv("AV_SIMROOT")) simroot = r;
    unsigned long long seed = 0, count = 50, first = 0;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = i + 1 < argc;
        if (a == "--seed" && valued && whole(argv[i + 1], seed)) seeded = true, ++i;
        else if (a == "--count" && valued && whole(argv[i + 1], count) && count >= 1 && count <= 10000) ++i;
        else if (a == "--first" && valued && whole(argv[i + 1], first) && first <= 1000000) ++i;
        else if (a == "--simroot" && valued && argv[i + 1][0] != '\0') simroot = argv[++i];
        else if (a == "--out" && valued && argv[i + 1][0] != '\0') out = argv[++i];
        else return rt::print_usage(k_usage, "flightgen", false);
    }
    if (!seeded || simroot.empty()) return rt::print_usage(k_usage, "flightgen", false);
    std::string error;
    const auto world = fly::gen::load_world(simroot, error);
    if (!world) {
        std::cerr << "flightgen: " << error << "\n";
        return 1;
    }
    std::filesystem::create_directories(out);
    std::vector<fly::gen::LeftOut> left_out = world->left_out;
    const std::size_t from_world = left_out.size();
    for (unsigned long long i = first; i < first + count; ++i) {
        const auto d = fly::gen::draw(*world, seed, static_cast<int>(i), &left_out);
        if (!d) {
            std::cerr << "flightgen: no flight could be drawn (seed " << seed << ", flight " << i << ")\n";
            return 1;
        }
        std::ofstream(out / (d->name + ".flight")) << fly::gen::flight_text(*d);
        std::ofstream(out / (d->name + ".cdu")) << fly::gen::cdu_text(*d);
        std::cout << d->name << "\n";
    }
    std::ofstream why(out / "left_out.txt");
    for (const auto& l : left_out) why << l.what << ": " << l.why << "\n";
    std::cerr << "flightgen: left out " << from_world << " ILS runway" << (from_world == 1 ? "" : "s") << " of the world and "
              << left_out.size() - from_world << " draw" << (left_out.size() - from_world == 1 ? "" : "s")
              << " the runner would refuse (" << (out / "left_out.txt").string() << ")\n";
    return 0;
}
