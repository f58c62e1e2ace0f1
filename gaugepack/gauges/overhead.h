#pragma once
// Gauge-local values and callbacks of the alerting panels and the overhead:
// counters and flags the panels keep between frames (not persisted), and
// the gauge callbacks that follow the panel lighting at their depths.

#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

// Alerting panels.
extern double ccas_fuel_unit_kg;  // kilograms per unit of fuel quantity
extern double ccaw_fuel_unit_kg;
extern std::int32_t askd_test_frames;  // -1: no anti-skid test running
extern std::int32_t askd_test_length;

// Fire panels: test switch picture (0 up, 1 centre, 2 down) and the
// pre-updates since it was moved (-1 idle).
extern std::int32_t firl_test_picture;
extern std::int32_t firr_test_picture;
extern std::int32_t firl_test_frames;
extern std::int32_t firr_test_frames;

// Air and fuel panels.
extern bool probe_heated_cpt;
extern bool probe_heated_aux;
extern bool probe_heated_fo;
extern bool parked_doors_open;
extern std::int32_t doors_test_frames;

// Depths of the lit copies' heads.
inline constexpr int kCcasLitDepth = 38;
inline constexpr int kCcawBrightFaceDepth = 1;
inline constexpr int kCcawLitDepth = 39;
inline constexpr int kFireLitDepth = 7;
inline constexpr int kMfcLitDepth = 11;
inline constexpr int kEngsLitDepth = 13;
inline constexpr int kElecLitDepth = 17;
inline constexpr int kHydrLitDepth = 8;
inline constexpr int kFuelLitDepth = 15;
inline constexpr int kTempLitDepth = 12;

void ccas_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void ccaw_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void askd_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void firl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void firr_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void elec_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void engs_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void mfc_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void acwp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void hydr_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void fuel_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void temp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// Sets the anti-icing warning and the master caution (a heating or
// anti-icing switch turned off).
void raise_anti_icing_caution();

// Resets the gauge-local values to their values at load.
void reset_overhead_locals();

}  // namespace gp
