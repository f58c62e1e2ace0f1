#pragma once
// The radio control heads' own values (pictures of the moving parts and the
// transfer buttons' frame counts, restarted with the module) and their gauge
// callbacks: NAV1 and NAV2 of the main panel, the RMIs, and ADF, COM 1,
// COM 2 and the audio panel of the pedestal.

#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

struct NavHeadState {
  std::int32_t knob_picture = 0;      // 0 to 3
  std::int32_t transfer_picture = 1;  // 2 pressed, 1 released
  std::int32_t transfer_frames = -1;  // pre-updates since the press; -1 idle
};
extern NavHeadState nav_heads[2];  // NAV1, NAV2

void nav1_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void nav2_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// Needle sources of one RMI: 0 ADF, 1 VOR.
struct RmiKnobState {
  std::int32_t left = 0, right = 0;
};
extern RmiKnobState rmi_knobs[2];  // RMI, RMIA
// The value of the first (right = false) or second needle of an RMI.
double rmi_needle_value(const RmiKnobState& knobs, bool second);

void rmi_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void rmia_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

struct TransferButton {
  std::int32_t picture = 1;
  std::int32_t frames = -1;
};
// ADF starts with a count of 1: its first release clicks a few frames after
// the module loads, and a press before then is ignored.
struct PedestalState {
  TransferButton adf{1, 1};
  TransferButton com[2];
};
extern PedestalState pedestal;

void adf_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void cmm1_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void cmm2_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void audp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

// The ADF standby knobs on a frequency in kHz: hundreds, tens, units (with
// the half); right = the right button's way.
double adf_hundreds_step(double standby, bool right);
double adf_tens_step(double standby, bool right);
double adf_units_step(double standby, bool right);

}  // namespace gp
