// The radian primitives and the geographic and number helpers, against
// their worked values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/locale.h"

namespace nc {
namespace {

constexpr float pi_f = static_cast<float>(nav_pi);

TEST(RadianPrimitives, InverseFunctionsAndQuadrants) {
    EXPECT_FLOAT_EQ(arc_cos(1), 0);
    EXPECT_FLOAT_EQ(arc_cos(0), pi_f / 2);
    EXPECT_FLOAT_EQ(arc_cos(-1), pi_f);
    EXPECT_FLOAT_EQ(arc_sin(1), pi_f / 2);
    EXPECT_FLOAT_EQ(arc_sin(-1), -pi_f / 2);
    EXPECT_FLOAT_EQ(arc_tan2(0, -1), pi_f);
    EXPECT_FLOAT_EQ(arc_tan2(1, 0), pi_f / 2);
    EXPECT_FLOAT_EQ(arc_tan2(-1, 0), -pi_f / 2);
    EXPECT_FLOAT_EQ(arc_tan2(1, -1), 3 * pi_f / 4);
    EXPECT_FLOAT_EQ(arc_tan2(-1, -2), std::atan2(-1.0f, -2.0f));
    EXPECT_EQ(mod_real(-1, 360), 359);
    EXPECT_FLOAT_EQ(mod_two_pi(0), static_cast<float>(nav_two_pi));
    EXPECT_FLOAT_EQ(mod_two_pi(-0.1f), static_cast<float>(nav_two_pi - 0.1));
    EXPECT_FLOAT_EQ(mod_two_pi(7), static_cast<float>(7 - nav_two_pi));
    EXPECT_DOUBLE_EQ(deg_to_rad(180.0), nav_pi);
    EXPECT_FLOAT_EQ(rad_to_deg(pi_f), 180.0f);
}

TEST(RadianPrimitives, GreatCircle) {
    const auto r = [](double d) { return static_cast<float>(deg_to_rad(d)); };
    EXPECT_NEAR(rad_to_nm(gc_distance(r(50), 0, r(51), 0)), 60.0f, 1e-3);
    EXPECT_EQ(gc_course(r(50), r(-8), r(50), r(-8)), 0.0f);
    EXPECT_FLOAT_EQ(gc_course(r(50), 0, r(51), 0), static_cast<float>(nav_two_pi));  // due north
    const float east = gc_course(r(50), 0, r(50), r(-1));  // smaller west-positive longitude
    EXPECT_GT(east, 0.0f);
    EXPECT_LT(east, pi_f);
}

TEST(RadianPrimitives, SunRiseAndSet) {
    // Frankfurt at midsummer: about 03:15 and 19:40 UTC.
    EXPECT_NEAR(sun_rise_set(172, 50.03f, 8.57f, 0, true), 3.25, 0.1);
    EXPECT_NEAR(sun_rise_set(172, 50.03f, 8.57f, 0, false), 19.66, 0.1);
    // Civil twilight begins before the official sunrise.
    EXPECT_LT(sun_rise_set(172, 50.03f, 8.57f, 1, true), sun_rise_set(172, 50.03f, 8.57f, 0, true));
    // Polar night and midnight sun.
    EXPECT_EQ(sun_rise_set(355, 80, 15, 0, true), -1.0f);
    EXPECT_EQ(sun_rise_set(172, 80, 15, 0, false), -2.0f);
    // A zenith index outside 0 to 3 computes with a zenith of 0 degrees:
    // the sun never reaches it at 50 degrees north.
    EXPECT_EQ(sun_rise_set(172, 50, 8, 4, true), -1.0f);
    const float r = sun_rise_set(1, -33.95f, 151.18f, 0, true);  // Sydney, New Year: before 19 UTC
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 24.0f);
    EXPECT_NEAR(r, 18.8, 0.2);
}

TEST(DistCourse, WorkedValues) {
    struct Case {
        float lat1, lon1, lat2, lon2, distance, course;
    };
    const Case cases[] = {
        {50, 8, 51, 8, 60.0f, 0.0f},
        {50, 8, 50, 9, 38.57f, 89.62f},
        {50, 9, 50, 8, 38.57f, 270.38f},
        {50, 8, 50, 8, 0.0f, 0.0f},
        {90, 0, 89, 0, 60.0f, 180.0f},    // from the north pole along the start meridian
        {-90, 0, -89, 0, 60.0f, 0.0f},    // from the south pole
    };
    for (const Case& c : cases) {
        last_true_course = -1;
        EXPECT_NEAR(calc_dist_course(c.lat1, c.lon1, c.lat2, c.lon2), c.distance, 0.01);
        EXPECT_NEAR(last_true_course, c.course, 0.01);
        EXPECT_GE(last_true_course, 0.0f);
        EXPECT_LT(last_true_course, 360.0f);
    }
}

TEST(DistCourse, FromAPoleOffItsMeridianTakesTheFormula) {
    // A pole latitude rounded to a 32-bit float leaves |cos| near 4.4e-8,
    // above the pole test's 1e-16: the course is what the arctangent of the
    // longitude difference gives, not a fixed 180 or 0.
    calc_dist_course(90, 0, 50, 8);
    EXPECT_NEAR(last_true_course, 172.0f, 0.01);
    calc_dist_course(90, 0, 50, -100);
    EXPECT_NEAR(last_true_course, 280.0f, 0.01);
    calc_dist_course(-90, 0, -50, 8);
    EXPECT_NEAR(last_true_course, 8.0f, 0.01);
    EXPECT_NEAR(calc_dist_course(90, 0, 50, 8), 2400.0f, 0.2);
}

TEST(DistCourse, LegStepCompletesTheFromPoint) {
    std::vector<float> lat = {50, 51, 51}, lon = {8, 8, 9};
    std::vector<float> dist(3, 0), course(3, 0), cum(3, 0);
    float total = 0;
    LegFields f{lat, lon, dist, course, cum, total};
    calc_leg(f, 0, 1);
    EXPECT_NEAR(dist[1], 60, 0.01);
    EXPECT_NEAR(course[1], 0, 0.01);
    EXPECT_EQ(cum[0], 0);  // the leg ending at point 0 has no length
    calc_leg(f, 1, 2);
    EXPECT_NEAR(cum[1], 60, 0.01);  // completed with the previous leg
    EXPECT_NEAR(total, 60, 0.01);
    EXPECT_NEAR(course[2], 89.6, 0.1);
    try {
        calc_leg(f, 2, 3);
        ADD_FAILURE();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err_subscript);
    }
}

TEST(DistCourse, OnCourseWindowIsThreeDegreesEitherSideThroughNorth) {
    // From 49N the fix at 50N 8E bears 1.47 (from 7.96E), 358.90 (from
    // 8.03E) and 2.58 (from 7.93E); from 51N it bears 180.
    struct Case {
        float lon1, lat1, course;
        bool on;
    } cases[] = {{7.96f, 49, 359, true},    {7.96f, 49, 2, true},     {8.03f, 49, 1, true},
                 {8.03f, 49, 360, true},    {7.93f, 49, 10, false},   {7.93f, 49, 5.5f, true},
                 {7.93f, 49, 5.7f, false},  {7.93f, 49, 359.7f, true}, {7.93f, 49, 359.5f, false},
                 {8.0f, 51, 180, true},     {8.0f, 51, 0, false},     {7.96f, 49, 182, false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_on_course(c.lat1, c.lon1, 50.0f, 8.0f, c.course), c.on) << c.lon1 << " " << c.course;
}

TEST(PointAtDistance, WorkedValues) {
    float course = 0;
    EXPECT_FLOAT_EQ(calc_point_lat(50, course, 0), 50.0f);
    EXPECT_EQ(course, 1e-7f);  // written back
    course = 45;
    EXPECT_NEAR(calc_point_lon(50, 8, course, 50, 0), 8.0025625f, 1e-6);
    course = 225;
    EXPECT_NEAR(calc_point_lon(50, 8, course, 50, 0), 8 - 0.0025625f, 1e-6);

    struct Case {
        float course, lat, lon;
    };
    const Case cases[] = {{0, 51, 8.0025625f}, {180, 49, 8.0025625f}, {90, 49.9896f, 9.5555f}};
    for (const Case& c : cases) {
        float crs = c.course;
        const float lat2 = calc_point_lat(50, crs, 60);
        EXPECT_NEAR(lat2, c.lat, 1e-4) << c.course;
        EXPECT_NEAR(calc_point_lon(50, 8, crs, lat2, 60), c.lon, 1e-4) << c.course;
    }
    float crs = 90;
    const float lat2 = calc_point_lat(0, crs, 60);
    EXPECT_NEAR(calc_point_lon(0, 179.5f, crs, lat2, 60), -179.5f, 1e-3);  // across the antimeridian
}

TEST(SmallHelpers, ArcFunctionsAnglesAndWeights) {
    EXPECT_EQ(calc_arccos(1), 0);
    EXPECT_EQ(calc_arccos(-1), 0);
    EXPECT_EQ(calc_arcsin(1), 0);
    EXPECT_EQ(calc_arcsin(-1), 0);
    EXPECT_EQ(calc_arcsin(2), 0);
    EXPECT_EQ(calc_arccos(std::nan("")), 0);
    EXPECT_NEAR(calc_arccos(0), nav_pi / 2, 1e-14);
    EXPECT_NEAR(calc_arcsin(0.5), std::asin(0.5), 1e-14);

    float a = 10;
    EXPECT_EQ(calc_angle_diff(a, 350), 20);
    EXPECT_EQ(a, 20);
    a = 350;
    EXPECT_EQ(calc_angle_diff(a, 10), 340);
    a = 720;
    EXPECT_EQ(calc_angle_diff(a, 0), 360);  // one fold only

    EXPECT_FLOAT_EQ(kg_to_lbs(1000), 2204.6f);
    EXPECT_FLOAT_EQ(lbs_to_kg(2204.6f), 1000.0f);

    // Head wind, tail wind, cross wind on a 090 track.
    EXPECT_NEAR(calc_cosine_side(20, 90, 200, 90), 180, 1e-9);
    EXPECT_NEAR(calc_cosine_side(20, 270, 200, 90), 220, 1e-9);
    EXPECT_NEAR(calc_cosine_side(20, 0, 200, 90), std::sqrt(200.0 * 200 + 400), 1e-9);
}

TEST(CoordinateText, WorkedValues) {
    struct Case {
        float value;
        bool lat;
        char sep;
        const char* text;
    };
    const Case cases[] = {
        {50.035f, true, '.', "N50\xB0" "02.1"},
        {8.5717f, false, '.', "E008\xB0" "34.3"},
        {0.0f, true, '.', "S00\xB0" "00.0"},
        {0.0f, false, '.', "W000\xB0" "00.0"},
        {-8.5f, false, '.', "W008\xB0" "30.0"},
        {-0.25f, false, ',', "W000\xB0" "15,0"},
        {51.5f, true, ',', "N51\xB0" "30,0"},
        // Minutes that round up to 60.0 carry into the degrees.
        {10.9995f, true, '.', "N11\xB0" "00.0"},
        {9.99966f, false, '.', "E010\xB0" "00.0"},
        {-9.99995f, false, ',', "W010\xB0" "00,0"},
        {-49.9999f, true, '.', "S50\xB0" "00.0"},
        {179.9999f, false, '.', "E180\xB0" "00.0"},
        {10.9990f, true, '.', "N10\xB0" "59.9"},
        {-179.75f, false, '.', "W179\xB0" "45.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lat ? format_lat(c.value, c.sep) : format_lon(c.value, c.sep), c.text) << c.value;
}

// Over a sweep of the globe: the minutes shown lie in 00.0 to 59.9 and the
// text reads back within half a tenth of a minute of the value.
TEST(CoordinateText, MinutesUnderSixtyAndTheTextReadsBack) {
    for (int k = -180000; k <= 180000; k += 7) {
        const float v = static_cast<float>(k) / 1000.0f + 0.00049f;
        if (std::fabs(v) > 180.0f) continue;
        const std::string t = format_lon(v, '.');
        ASSERT_EQ(t.size(), 9u) << t;
        const double degrees = std::stod(t.substr(1, 3));
        const double minutes = std::stod(t.substr(5));
        ASSERT_LT(minutes, 60.0) << t;
        const double back = (t[0] == 'W' ? -1 : 1) * (degrees + minutes / 60.0);
        ASSERT_NEAR(back, v, 0.05 / 60.0 + 1e-5) << t;
    }
}

TEST(NumberParsing, AnyLocaleReadsThePoint) {
    const rt::Separators dot{'.', '.'}, comma{',', ','};
    EXPECT_EQ(parse_single("12.5", comma), 12.5f);
    EXPECT_EQ(parse_single("12.5", dot), 12.5f);
    EXPECT_EQ(parse_single("12,5", comma), 12.5f);
    EXPECT_EQ(parse_single(" -0.1 ", dot), -0.1f);
    EXPECT_EQ(parse_long("2.5", comma), 2);
    EXPECT_EQ(parse_long("3.5", dot), 4);
    EXPECT_EQ(parse_long("-2.5", dot), -2);
    {
        // The separators in force by default: a comma locale.
        const rt::ScopedSeparators in_force(',', ',');
        EXPECT_EQ(parse_single("0.25"), 0.25f);
        EXPECT_EQ(format_lat(-0.25f), "S00\xB0" "15,0");
    }
    for (const char* bad : {"", "  ", "1.2.3", "A", "12,5"}) {
        try {
            parse_single(bad, dot);
            ADD_FAILURE() << bad;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::err_type_mismatch) << bad;
        }
    }
    try {
        parse_long("3000000000", dot);
        ADD_FAILURE();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err_overflow);
    }
}

}  // namespace
}  // namespace nc
