// ALTERNATE DESTS (page 1600) and its sub-pages 1601-1605: the pilot's five
// alternates and the five airports nearest to the aircraft.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "navcomputer/navdata/records.h"
#include "navcomputer/navdata/fixed_text.h"

namespace nc {

struct AlternateEntry {
  FixedText<4> icao;
  float lat = 0, lon = 0;
  FixedText<1> via;
  float distance = 0;  // nautical miles when the row was filled
  float eta = 0;       // hours x 100 + whole minutes
};

inline constexpr std::int16_t kAlternatesPage = 1600;
inline constexpr float kAlternateFallbackSpeed = 300.0f;
inline constexpr float kNearestFallbackSpeed = 400.0f;

// Program-lifetime lists: never cleared by route, plan or tutorial.
extern std::array<AlternateEntry, 5> alternate_list;
extern std::int16_t alternate_count;
extern std::array<AlternateEntry, 5> nearest_list;

// The ETA of a row: clock plus distance / ground speed (the fallback when the
// speed is not positive), rounded to whole minutes, wrapped at 24 h.
float compose_eta(float distance, float ground_speed, float fallback_speed, std::int32_t hour, std::int32_t minute);
std::string format_alternate_distance(float distance);  // ".4", "99.9", "100.0", "100"
std::string format_alternate_eta(float eta);            // "0105z"

// The five airports nearest to (lat, lon), nearest first; on equal distances
// the later record first.  Fills ICAO, position, via and distance of `rows`
// and returns the record index of each row (-1 for rows not filled).
std::array<std::int32_t, 5> scan_nearest(std::span<const AirportRecord> airports, float lat, float lon,
                                         std::array<AlternateEntry, 5>& rows);

void draw_alternate_dests_page();
void draw_alternate_page();
void alternate_dests_lsk_1l();
void alternate_dests_lsk_2l();
void alternate_dests_lsk_3l();
void alternate_dests_lsk_4l();
void alternate_dests_lsk_5l();
void find_nearest_airports();
void calc_alternate_eta(std::int16_t airport, std::int16_t row);
void calc_nearest_airport_eta(std::int16_t airport, std::int16_t row);

// Hands the pages, keys and the alternate count to the frame.
void register_alternate_pages();

}  // namespace nc
