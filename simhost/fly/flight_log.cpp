/*
 * Turns flight samples into CSV text on a stream the caller owns: the header once, then one line
 * per sample. The two functions share no state, so the caller must write the header first, and
 * both must list the same 39 columns in the same order.
 */
#include "simhost/fly/flight_log.h"

#include <cstdio>

namespace fly {

namespace {

// A text as one CSV field: blanks trimmed, "-" for none, no commas.
std::string csv_word(const std::string& text) {
    std::string out;
    // Inner blanks go too, so "ALT HOLD" becomes "ALTHOLD".
    for (char c : text)
        if (c != ' ' && c != ',' && c != '"') out += c;
    return out.empty() ? "-" : out;
}

}  // namespace

void write_csv_header(std::ostream& out) {
    out << "time_s,lat,lon,alt_ft,height_ft,ias_kt,tas_kt,gs_kt,mach,vs_fpm,hdg_true,hdg_mag,bank_deg,on_ground,"
           "active_point,active_ident,xtk_nm,lateral_mode,vertical_mode,lnav,vnav,vnav_phase,fuel_lb,overspeed,"
           "approach_phase,nav1_signal,localizer,loc_dots,gs_dots,threshold_nm,above_threshold_ft,target_kt,flaps_deg,"
           "gear_down,fma_lateral,fma_vertical,ap_localizer,ap_glide,stall\n";
}

void write_csv_row(std::ostream& out, const Sample& s) {
    // A row past 511 characters would be cut and lose its newline, so new columns must still fit.
    char buf[512];
    // Flags are written as 1 or 0; the strings csv_word returns live until this call ends, which
    // keeps their c_str() pointers valid.
    std::snprintf(buf, sizeof buf,
                  "%.1f,%.6f,%.6f,%.0f,%.0f,%.1f,%.1f,%.1f,%.3f,%.0f,%.1f,%.1f,%.1f,%d,%d,%s,%.3f,%d,%d,%d,%d,%d,%.0f,%d,"
                  "%d,%d,%d,%.3f,%.3f,%.2f,%.0f,%.0f,%.0f,%d,%s,%s,%d,%d,%d\n",
                  s.t, s.lat, s.lon, s.alt_ft, s.height_ft, s.ias_kt, s.tas_kt, s.gs_kt, s.mach, s.vs_fpm, s.hdg_true,
                  s.hdg_mag, s.bank_deg, s.on_ground ? 1 : 0, s.active, s.active_ident.c_str(), s.xtk_nm, s.lateral_mode,
                  s.vertical_mode, s.lnav ? 1 : 0, s.vnav ? 1 : 0, s.vnav_state, s.fuel_lb, s.overspeed_warning ? 1 : 0,
                  s.approach_phase, s.nav1_signal ? 1 : 0, s.localizer ? 1 : 0, s.loc_dots, s.gs_dots, s.threshold_nm,
                  s.above_threshold_ft, s.target_kt, s.flaps_deg, s.gear_down ? 1 : 0, csv_word(s.fma_lateral).c_str(),
                  csv_word(s.fma_vertical).c_str(), s.ap_localizer ? 1 : 0, s.ap_glide ? 1 : 0,
                  s.stall_warning ? 1 : 0);
    out << buf;
}

}  // namespace fly
