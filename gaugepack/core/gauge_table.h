#pragma once
// The 79 gauges of the module in slot order, and the one place where each
// gauge file hangs its element chain, mouse rectangles and callback onto its
// header.  Adding a gauge's contents never touches the frame: the gauge file
// says
//
//   GP_GAUGE(ASI, asi_background, asi_mouse, asi_callback);
//
// at namespace scope, and the header of slot "ASI" carries them from the
// moment the module is loaded.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/panel/panel.h"

namespace gp {

struct GaugeEntry {
  std::int32_t slot;
  const char* name;
  std::uint32_t width_mm;
  const char* callback;  // the gauge callback's name, or null for none
};

inline constexpr int kGaugeCount = 79;

inline constexpr GaugeEntry kGaugeTable[kGaugeCount] = {
    {0, "MSYS", 10, "msys_callback"},   {1, "MSND", 10, "msnd_callback"},   {2, "MPNL", 1152, "mpnl_callback"},
    {3, "PFD", 178, "pfd_callback"},    {4, "PFDA", 178, "pfda_callback"},  {5, "PFDZ", 178, "pfdz_callback"},
    {6, "ND", 178, "nd_callback"},      {7, "NDA", 178, "nda_callback"},    {8, "NDZ", 178, "ndz_callback"},
    {9, "ASI", 121, "asi_callback"},    {10, "ASIA", 121, "asi_callback"},  {11, "ALT", 120, "alt_callback"},
    {12, "ALTA", 120, "alt_callback"},  {13, "TVSI", 126, "tvsi_callback"}, {14, "TVSIA", 126, "tvsia_callback"},
    {15, "TVSIZ", 126, "tvsiz_callback"}, {16, "ENG1", 123, "eng1_callback"}, {17, "ENG2", 242, "eng2_callback"},
    {18, "FLAP", 55, "flap_callback"},  {19, "F423", 55, "flap_callback"},  {20, "F425", 55, "flap_callback"},
    {21, "GEAR", 62, "gear_callback"},  {22, "NAV1", 61, "nav1_callback"},  {23, "NAV2", 61, "nav2_callback"},
    {24, "RMI", 123, "rmi_callback"},   {25, "RMIA", 123, "rmia_callback"}, {26, "CLCK", 76, "clck_callback"},
    {27, "SADI", 82, "sadi_callback"},  {28, "SALT", 55, "salt_callback"},  {29, "SASI", 55, "flap_callback"},
    {30, "TAS", 82, "tas_callback"},    {31, "FQTY", 84, "fqty_callback"},  {32, "TRIM", 52, "clck_callback"},
    {33, "BPRS", 62, "clck_callback"},  {34, "PMGT", 54, "sadi_callback"},  {35, "APLT", 153, "aplt_callback"},
    {36, "CAUT", 34, nullptr},          {37, "SIND", 97, "sadi_callback"},  {38, "CCAS", 82, "ccas_callback"},
    {39, "CCAW", 280, "ccaw_callback"}, {40, "REG", 90, "tas_callback"},    {41, "ANNP", 47, nullptr},
    {42, "BTMP", 47, nullptr},          {43, "ASKD", 73, "askd_callback"},  {44, "FDNG", 150, "sadi_callback"},
    {45, "FMC", 124, "fmc_callback"},   {46, "OHNL", 1152, "ohnl_callback"}, {47, "FIRL", 284, "firl_callback"},
    {48, "FIRR", 198, "firr_callback"}, {49, "MFC", 276, "mfc_callback"},   {50, "ELEC", 266, "elec_callback"},
    {51, "ENGS", 234, "engs_callback"}, {52, "ACWP", 236, "acwp_callback"}, {53, "HYDR", 243, "hydr_callback"},
    {54, "AICE", 227, "elec_callback"}, {55, "FUEL", 265, "fuel_callback"}, {56, "CALL", 251, "hydr_callback"},
    {57, "OXAV", 210, "salt_callback"}, {58, "TEMP", 224, "temp_callback"}, {59, "ABLD", 233, "alt_callback"},
    {60, "OVHC", 82, nullptr},          {61, "CSNL", 1152, "csnl_callback"}, {62, "CSTD", 867, "cstd_callback"},
    {63, "CSTC", 78, nullptr},          {64, "APDT", 802, nullptr},         {65, "APNL", 1152, "ohnl_callback"},
    {66, "ADF", 137, "adf_callback"},   {67, "CMM1", 137, "cmm1_callback"}, {68, "CMM2", 137, "cmm2_callback"},
    {69, "XPDR", 137, "sadi_callback"}, {70, "TRMS", 253, "clck_callback"}, {71, "CST3", 730, nullptr},
    {72, "APDC", 78, nullptr},          {73, "AUDP", 300, "audp_callback"}, {74, "AVNL", 821, "avnl_callback"},
    {75, "SUNC", 609, nullptr},         {76, "PUSH", 302, nullptr},         {77, "LVNL", 1152, "ohnl_callback"},
    {78, "DSPP", 462, "dspp_callback"},
};

// The table entry of a gauge name (exact, as in the table), or null.
const GaugeEntry* find_gauge(std::string_view name);

// The module's header of a slot or a name; null when there is none.
panel::GAUGEHDR* gauge_header(int slot);
panel::GAUGEHDR* gauge_header(std::string_view name);

// What a gauge file hangs onto its header.  background is the head of the
// gauge's element chain; mouse its MOUSERECT list (null keeps the default
// whole-gauge area); callback its gauge callback (null for none).
struct GaugeContents {
  const char* name;
  panel::ElementHeader* background;
  panel::MOUSERECT* mouse;
  panel::GaugeCallback callback;
  const char* callback_name;
};

// Hangs the contents onto the header of that name.  Returns false (and
// records a problem) for an unknown name or a callback other than the
// table's.
bool register_gauge(const GaugeContents& contents);

// Registrations that did not match the table, one text each; empty when all
// did.
std::span<const char* const> registration_problems();

// Hangs only a mouse list onto the header of that name, for a gauge whose
// elements and callback another file registers (either may come first).
// Refused (a problem is recorded) when the gauge already has a mouse list of
// its own.
bool register_gauge_mouse(const char* name, panel::MOUSERECT* mouse);

struct GaugeRegistrar {
  explicit GaugeRegistrar(const GaugeContents& contents) { register_gauge(contents); }
};
struct GaugeMouseRegistrar {
  GaugeMouseRegistrar(const char* name, panel::MOUSERECT* mouse) { register_gauge_mouse(name, mouse); }
};

}  // namespace gp

#define GP_GAUGE_CAT2(a, b) a##b
#define GP_GAUGE_CAT(a, b) GP_GAUGE_CAT2(a, b)
#define GP_GAUGE(NAME, background, mouse, callback)                                               \
  static const ::gp::GaugeRegistrar GP_GAUGE_CAT(gp_gauge_registrar_, NAME){::gp::GaugeContents{ \
      #NAME, (background), (mouse), (callback), #callback}}
#define GP_GAUGE_MOUSE(NAME, mouse)                                                   \
  static const ::gp::GaugeMouseRegistrar GP_GAUGE_CAT(gp_gauge_mouse_registrar_, NAME){ \
      #NAME, (mouse)}
