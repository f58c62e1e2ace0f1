/*
 * Keeps the simulator variables in a map from token to slot and answers reads in the form the
 * token's type calls for: a double, a 32-bit word or a text pointer. A numeric write goes into its
 * slot and then through derive, which recomputes what depends on it, so later reads find both
 * consistent. Clock variables are worked out at the moment of reading, and that result wins over a
 * stored value once a clock source is set. Reads through lookup also remember, per token, the
 * value handed out, to supply the old value next time.
 */
#include "simhost/variables.h"

#include <algorithm>
#include <cmath>

#include "platform/panel/variables.h"

namespace simhost {

namespace pv = panel::var;

namespace {

// Lever fractions and the key-unit variables they mirror.
struct LeverPair {
    std::uint32_t fraction;
    std::uint32_t keys;  // 0: no key-unit variable
};
constexpr LeverPair kLevers[] = {
    {pv::kThrottle1, pv::kThrottle1Keys},
    {pv::kThrottle2, pv::kThrottle2Keys},
    {pv::kPropeller1, pv::kPropeller1Keys},
    {pv::kPropeller2, pv::kPropeller2Keys},
};

// Clamps before casting, because converting an out-of-range double to an integer is undefined.
// Negative values keep their two's complement pattern: -1.5 becomes 0xFFFFFFFF, -3e9 becomes
// 0x80000000, 5e9 becomes 0xFFFFFFFF.
std::uint32_t to_word(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t >= 0) return t >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(t);
    return t <= -2147483648.0 ? 0x80000000u : static_cast<std::uint32_t>(static_cast<std::int32_t>(t));
}

}  // namespace

// The order of the calls counts, since derive runs after each numeric one: of the two pressure
// settings the later, in inches, decides both, leaving 29.92 * 33.8639, about 1013.21, in
// millibars.
Variables::Variables() {
    // A plausible parked aircraft: fuel in both tanks, gear down and
    // locked, standard pressure, on the ground, radios tuned.
    set(pv::kFuelWeightPerUnit, 6.7);
    set(pv::kFuelLeftTank, 400);
    set(pv::kFuelRightTank, 400);
    set(pv::kGearHandle, 1);
    set(pv::kBaroMillibar, 1013.25);
    set(pv::kBaroInches, 29.92);
    set(pv::kOnGround, 1);
    // The hex digits are the decimal digits of the frequency without its leading 1, so 0x1080
    // stands for 110.80.
    set_word(pv::kNav1Frequency, 0x1080);
    set_word(pv::kNav2Frequency, 0x1130);
    set_word(pv::kNav1Standby, 0x1095);
    set_word(pv::kNav2Standby, 0x1150);
    set_word(pv::kCom1Frequency, 0x1810);
    set_word(pv::kCom1Standby, 0x2170);
    set_word(pv::kCom2Frequency, 0x2430);  // 124.30, in the COM band
    set_word(pv::kCom2Standby, 0x2250);
    set_word(pv::kTransponderCode, 0x1200);
    set_word(pv::kAdfFrequency, 0x0350);
    set_text(pv::kAtcId, "F-WWEZ");
}

// Does not call derive, so derived writes cannot set each other off; the two pressure units would
// otherwise recurse without end. Derived writes raise the target's count too.
void Variables::store(std::uint32_t token, panel::VarValue v) {
    Slot& slot = slots_[token];
    slot.value = v;
    ++slot.writes;
}

std::uint64_t Variables::writes(std::uint32_t token) const {
    const auto it = slots_.find(token);
    return it == slots_.end() ? 0 : it->second.writes;
}

// Returns false without a clock source or for other tokens, and callers then fall back to the
// stored slot.
bool Variables::computed(std::uint32_t token, double* out) const {
    if (!clock_) return false;
    switch (token) {
        case pv::kTickCount: {
            // Ticks run at 18.2065 a second and only whole ones count: 1000 ms gives 18, 60000 ms
            // gives 1092.
            const ClockReading c = clock_();
            *out = std::floor(static_cast<double>(c.elapsed_ms) * 18.2065 / 1000.0);
            return true;
        }
        case pv::kClockMinuteA:
        case pv::kClockMinute:
            *out = clock_().minute;
            return true;
        case pv::kClockHour:
            *out = clock_().hour;
            return true;
        case pv::kClockSecond:
            *out = clock_().second;
            return true;
        default:
            return false;
    }
}

void Variables::lookup(panel::MODULE_VAR* var) {
    if (!var) return;
    const std::uint32_t token = var->id;
    const panel::VarType type = pv::var_type(token);
    panel::VarValue v{};
    v.raw = 0;
    if (type == panel::kVarString) {
        // text_ptr creates the slot if needed, so a text never set yields a pointer to an empty
        // string, not null.
        v.raw = reinterpret_cast<std::uintptr_t>(text_ptr(token));
    } else {
        double c = 0;
        if (computed(token, &c)) {
            if (type == panel::kVarFloat64)
                v.n = c;
            else
                v.raw = to_word(c);
        } else if (auto it = slots_.find(token); it != slots_.end()) {
            v = it->second.value;
        }
    }
    var->var_type = type;
    // The old value is what the previous lookup of this token returned, whoever asked, and zero at
    // first. It must be copied out before being overwritten.
    auto& last = last_read_[token];
    var->var_old = last;
    var->var_value = v;
    last = v;
}

double Variables::number(std::uint32_t token) const {
    const panel::VarType type = pv::var_type(token);
    double c = 0;
    if (computed(token, &c)) return c;
    auto it = slots_.find(token);
    if (it == slots_.end()) return 0.0;
    switch (type) {
        case panel::kVarFloat64:
            return it->second.value.n;
        case panel::kVarInt32:
            // The cast restores the sign: a stored 0xFFFFFFFF reads as -1 here, but as 4294967295
            // in the default case.
            return static_cast<std::int32_t>(it->second.value.raw & 0xFFFFFFFFu);
        case panel::kVarString:
            return 0.0;
        default:
            return static_cast<double>(it->second.value.raw & 0xFFFFFFFFu);
    }
}

std::uint32_t Variables::word(std::uint32_t token) const {
    if (pv::var_type(token) == panel::kVarFloat64) return to_word(number(token));
    double c = 0;
    if (computed(token, &c)) return to_word(c);
    auto it = slots_.find(token);
    return it == slots_.end() ? 0u : static_cast<std::uint32_t>(it->second.value.raw & 0xFFFFFFFFu);
}

// The order is ascending by token, as the map keeps it, not the order of reading.
std::vector<std::uint32_t> Variables::read_tokens() const {
    std::vector<std::uint32_t> out;
    for (const auto& [token, value] : last_read_) out.push_back(token);
    return out;
}

std::string Variables::text(std::uint32_t token) const {
    auto it = slots_.find(token);
    return it == slots_.end() ? std::string{} : it->second.text;
}

const char* Variables::text_ptr(std::uint32_t token) { return slots_[token].text.c_str(); }

void Variables::set(std::uint32_t token, double value) {
    const panel::VarType type = pv::var_type(token);
    if (type == panel::kVarString) return;
    panel::VarValue v{};
    v.raw = 0;
    if (type == panel::kVarFloat64)
        v.n = value;
    else
        v.raw = to_word(value);
    store(token, v);
    derive(token);
}

void Variables::set_word(std::uint32_t token, std::uint32_t word) {
    const panel::VarType type = pv::var_type(token);
    // A floating token takes the word as a number, so 5 is stored as 5.0 and not as a bit pattern.
    if (type == panel::kVarFloat64) {
        set(token, static_cast<double>(word));
        return;
    }
    panel::VarValue v{};
    v.raw = word;
    store(token, v);
    derive(token);
}

void Variables::set_text(std::uint32_t token, std::string text) {
    Slot& slot = slots_[token];
    slot.text = std::move(text);
    ++slot.writes;
}

void Variables::derive(std::uint32_t token) {
    for (const LeverPair& l : kLevers) {
        if (token == l.fraction && l.keys) {
            panel::VarValue v{};
            // Half travel, 0.5, gives 8192 key units, and 8192 written to the key variable gives
            // 0.5 back.
            v.n = std::trunc(number(l.fraction) * kLeverUnits);
            store(l.keys, v);
        } else if (token == l.keys) {
            panel::VarValue v{};
            v.n = number(l.keys) / kLeverUnits;
            store(l.fraction, v);
        }
    }
    switch (token) {
        case pv::kBaroInches: {
            panel::VarValue v{};
            v.n = number(pv::kBaroInches) * 33.8639;
            store(pv::kBaroMillibar, v);
            break;
        }
        case pv::kBaroMillibar: {
            panel::VarValue v{};
            v.n = number(pv::kBaroMillibar) / 33.8639;
            store(pv::kBaroInches, v);
            break;
        }
        case pv::kAltitude:
        case pv::kAltitudeMetres:
        case pv::kGroundElevation: {
            // The altitude in metres follows the altitude; the ground only
            // moves the height over it (what the radio altimeter and the
            // transponder's altitude reporting give the traffic system).
            panel::VarValue v{};
            if (token == pv::kAltitude) {
                v.n = number(pv::kAltitude) * 0.3048;
                store(pv::kAltitudeMetres, v);
            }
            // Ground elevation counts in 1/256 metre: altitude 1000 gives 304.8 m, and elevation
            // 25600 takes off 100 m, leaving 204.8. Metres must be stored first, and ground above
            // the aircraft gives 0.
            v.n = std::max(0.0, number(pv::kAltitudeMetres) - number(pv::kGroundElevation) / 256.0);
            store(pv::kHeightAboveGround, v);
            break;
        }
        case pv::kFlapsHandle: {
            panel::VarValue v{};
            // Worked out only when the handle is written; a change to the flap lever itself shows
            // at the next write.
            v.n = flaps_.position(number(pv::kFlapsHandle));
            store(pv::kFlapsPosition, v);
            break;
        }
        case pv::kGearHandle: {
            panel::VarValue v{};
            v.n = number(pv::kGearHandle) != 0.0 ? 16383.0 : 0.0;
            store(pv::kGearNose, v);
            store(pv::kGearLeft, v);
            store(pv::kGearRight, v);
            break;
        }
        case pv::kBatteryMaster: {
            // The electrical system's view of the battery master follows it,
            // so the module's comparison of the two settles at once.
            panel::VarValue v{};
            v.n = number(pv::kBatteryMaster);
            store(pv::kElectricalMaster, v);
            break;
        }
        case pv::kPushbackRunning: {
            // The tug moves the aircraft at walking pace.
            panel::VarValue v{};
            v.n = number(pv::kPushbackRunning) != 0.0 ? 0.6 : 0.0;
            store(pv::kGroundSpeed, v);
            break;
        }
        case pv::kDoor1Open:
        case pv::kDoor2Open:
        case pv::kDoor3Open: {
            panel::VarValue v{};
            // All three doors are read again, so closing one keeps the flag at 1 while another is
            // open.
            v.n = (number(pv::kDoor1Open) != 0.0 || number(pv::kDoor2Open) != 0.0 || number(pv::kDoor3Open) != 0.0) ? 1.0 : 0.0;
            store(pv::kDoorsOpen, v);
            break;
        }
        default:
            break;
    }
}

}  // namespace simhost
