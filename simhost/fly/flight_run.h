#pragma once
// The runner's flight: the simulator stand-in, Navcomputer and the crew of
// one closed-loop flight.  runner.cpp sets it up, samples and judges it;
// flight_hands.cpp holds the pilot's and the approach crew's hands.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sharedblocks/catalog.h"
#include "simhost/fly/approach.h"
#include "simhost/fly/flight_check_hold.h"
#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"
#include "simhost/fly/run_parts.h"
#include "simhost/fly/runner.h"
#include "simhost/fly/speed_watch.h"
#include "simhost/host.h"

namespace fly {

inline constexpr double kFeetPerMetre = 3.280839895013123;
// The window the crew opens for an approach: the primary flight display
// whose mode annunciator they read.
inline constexpr std::uint32_t kApproachWindow = 10;

class FlightRun {
public:
    FlightRun(const RunOptions& o, const fly::Flight& f, std::ostream& out) : o_(o), f_(f), out_(out) {}
    // Stops the simulator (its disconnect closes Navcomputer) and makes sure
    // no Navcomputer outlives the flight.
    ~FlightRun();
    FlightRun(const FlightRun&) = delete;
    FlightRun& operator=(const FlightRun&) = delete;
    int run();

private:
    bool scenario(const std::string& text);
    void place_aircraft();
    void load_fuel();
    Sample sample();
    void read_route();
    bool navcomputer_alive(std::string& why);
    bool ended(const Sample& s, std::string& why) const;
    void pilot(const Sample& s);
    int finish(bool end_reached, const std::string& ended);
    std::string start_approach(const std::string& model);
    void approach_sample(Sample& s);
    void crew(const Sample& s);
    void hold_crew(const Sample& s);
    void levers_notch(bool in);

    const RunOptions& o_;
    const fly::Flight& f_;
    std::ostream& out_;
    std::unique_ptr<simhost::Host> host_;
    Block plan_{blocks::BlockId::FlightPlan}, panel_{blocks::BlockId::Panel}, perf_{blocks::BlockId::Performance}, change_{blocks::BlockId::Change};
    pid_t navcomputer_ = 0;
    std::vector<Sample> samples_;
    Route route_;
    bool route_frozen_ = false;
    // The FMC's own top of descent, as it exported the route before the
    // gauge's cruise began (the gauge then writes its own into the block).
    std::optional<std::pair<double, double>> fmc_tod_;
    static constexpr int kGaugeCruisePhase = 5;  // the VNAV phase the gauge publishes in the cruise
    bool gauge_cruised_ = false;
    double t0_ms_ = 0;
    bool engaged_ = false, vnav_engaged_ = false, descent_set_ = false, airborne_ = false;
    std::optional<double> vnav_pushed_at_;  // when the VNAV button was last pushed (simulated seconds)
    // The autopilot panel's selected heading (1..360) as the crew has set it:
    // the runway's heading at the start, as the module takes it.
    std::optional<int> heading_bug_;
    std::optional<int> heading_checked_;  // HDG just pushed for this heading: the bug it flies looked at next
    bool descent_begun_ = false;  // VNAV has left the cruise level, down
    double max_alt_ = -1e9;
    bool cruise_power_ = false, descent_power_ = false, ias_mode_ = false;
    // The power levers in their notch (power management has them).
    bool levers_notched_ = false;
    // A hold: the fix passed inbound since the entry began (0 ends the
    // entry), the exit asked for, the crew flying the levers for its speed.
    int hold_passages_ = -1;
    double hold_along_ = 0;
    int hold_entry_ = 0;  // the entry the heading where the hold began gives
    HoldFixPassage hold_fix_;
    bool hold_exit_asked_ = false, hold_levers_ = false, hold_left_ = false;
    bool descent_level_levers_ = false;  // the crew flies the levers for VNAV's speed, level in the descent
    double hold_exit_due_ = -1;
    double hold_entry_end_t_ = -1;  // when the entry ended (the fix's first pass inbound)
    std::string name_;
    std::optional<ApproachCrew> crew_;
    std::optional<SpeedWatch> watch_;
    ApproachFigures figures_;
    std::chrono::steady_clock::time_point wall_start_ = std::chrono::steady_clock::now();
};

}  // namespace fly
