#include "tools/paxcargo/files.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <tuple>
#include <filesystem>

#include "platform/runtime/terminal_text.h"
#include "platform/runtime/number_text.h"
#include "platform/winsys/name_text.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_text.h"
#include "platform/winsys/value_report.h"

namespace paxcargo {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSimulatorKey = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr const char* kWeights = "WEIGHT_AND_BALANCE";
constexpr const char* kNoCfg = "Aircraft.cfg file not found!";
// An empty weight is taken from 1,000 to a million pounds, as the gauge and
// the FMC take it.
constexpr double kLeastEmptyPounds = 1'000, kMostEmptyPounds = 1'000'000;

std::string trim(std::string_view t) {
    const auto b = t.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = t.find_last_not_of(" \t");
    return std::string(t.substr(b, e - b + 1));
}

// The files are profile files: a "Unicode" one reads as the same text.
std::optional<ws::IniDocument> read_document(const std::string& path) {
    auto text = ws::read_profile_text(path);
    if (!text) return std::nullopt;
    return ws::IniDocument(std::move(*text));
}

std::string seat_key(int row, int seat) { return "Seat_" + std::to_string(row) + "_" + std::to_string(seat); }

bool writable_folder(const fs::path& p) { return ::access(p.c_str(), W_OK) == 0; }

// A file named in a box: the user's text of it, in quotes.
std::string quoted(const std::string& path) { return "\"" + ws::name_text(path) + "\""; }

}  // namespace

std::string AddTrailingBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    return folder;
}

bool IsSimulatorFolder(std::string_view folder) {
    if (folder.empty()) return false;
    const auto exe = ws::join_name(ws::resolve_path(folder), "FS9.exe");
    std::error_code ec;
    return exe && fs::is_regular_file(*exe, ec);
}

std::string LoadEditorIniPath(std::string_view program_folder) {
    return AddTrailingBackslash(std::string(program_folder)) + "LOADEDITOR.INI";
}

std::string FindSimulatorFolder(const FolderSearch& search) {
    const std::string ini = LoadEditorIniPath(search.program_folder);
    const auto usable = [&](const std::string& stored) {
        return IsSimulatorFolder(stored) && (search.root.empty() || ws::is_within(ws::resolve_path(stored), search.root));
    };
    std::string folder = AddTrailingBackslash(ws::profile_value(ini, "Settings", "FS2004").value_or(""));
    if (!usable(folder) && search.registry != nullptr)
        folder = AddTrailingBackslash(
            search.registry->get_string(ws::RegRoot::local_machine, kSimulatorKey, "Exe Path").value_or(""));
    if (!usable(folder)) {
        folder.clear();
        if (search.choose_program) {
            if (const auto file = search.choose_program(); file && !file->empty()) {
                const std::string chosen = AddTrailingBackslash(ws::path_text(ws::resolve_path(*file).parent_path()));
                if (IsSimulatorFolder(chosen)) folder = chosen;
            }
        }
    }
    // The folder is kept, written and shown as the user's text of it.
    folder = ws::name_text(folder);
    // The folder is still used when it cannot be kept; the next start then
    // searches again.
    if (search.keep && !folder.empty() && !ws::write_profile_string(ini, "Settings", "FS2004", folder))
        std::fprintf(stderr, "paxcargo: the simulator folder was not kept: cannot write %s: %s\n",
                     rt::terminal_safe(quoted(ini)).c_str(), rt::terminal_safe(ws::last_write_reason()).c_str());
    return folder;
}

std::string AircraftCfgPath(std::string_view sim_folder, int model) {
    const ModelSpec* m = find_model(model);
    if (m == nullptr || sim_folder.empty()) return {};
    const fs::path p =
        ws::resolve_path(AddTrailingBackslash(std::string(sim_folder)) + "Aircraft/" + m->folder + "/aircraft.cfg");
    std::error_code ec;
    return fs::is_regular_file(p, ec) ? p.string() : std::string();
}

std::string LoadsheetPath(std::string_view sim_folder) {
    return ws::resolve_path(AddTrailingBackslash(std::string(sim_folder)) + "Aircraft/Zelta/Loadsheet.dat").string();
}

std::string ModelSectionName(int model) {
    const ModelSpec* m = find_model(model);
    return m != nullptr ? m->section : std::string();
}

std::vector<std::string> LoadLoadsheet(TACConfig& c, std::string_view sim_folder, int model) {
    std::vector<std::string> told;
    const ModelSpec* m = find_model(model);
    if (m == nullptr) return told;
    const std::string file = LoadsheetPath(sim_folder);
    const auto text = ws::read_profile_text(file);
    if (text && text->find_first_not_of(" \t\r\n") == std::string::npos) {
        told.push_back(ws::name_text(file) + ": empty, the model's defaults hold");
        return told;
    }
    const ws::IniDocument doc(text.value_or(std::string()));
    const std::string section = m->section;
    // A section a save wrote holds every key: one that lacks some was cut
    // short or edited, and each counter it lost is named.
    const bool saved = doc.has_section(section);
    const auto bad = [&](std::string_view key, std::string_view value, std::string_view why, std::int32_t used) {
        told.push_back(ws::bad_value_text(ws::name_text(file), section, key, value,
                                          std::string(why) + ", " + std::to_string(used) + " used"));
    };
    const CounterRanges r = counter_ranges(*m);
    c.PaxWeight = m->unit_default;
    for (auto [key, field, range] :
         {std::tuple{"PaxWeight", &c.PaxWeight, r.unit}, std::tuple{"Crew", &c.Crew, r.crew},
          std::tuple{"FAFront", &c.FAFront, r.attendants}, std::tuple{"FARear", &c.FARear, r.attendants},
          std::tuple{"CargoFwd", &c.CargoFwd, r.fwd}, std::tuple{"CargoAft", &c.CargoAft, r.aft},
          std::tuple{"CargoAft2", &c.CargoAft2, r.aft2}}) {
        const auto value = doc.get(section, key);
        if (!value) {
            if (saved) bad(key, "", "missing", *field);
            continue;
        }
        const auto v = ws::parse_int_strict(*value);
        if (!v)
            bad(key, *value, "not a whole number", *field);
        else if (*v < range.min || *v > range.max)
            bad(key, *value, "out of range " + std::to_string(range.min) + " to " + std::to_string(range.max), *field);
        else
            *field = *v;
    }
    // A flag beyond the model's map is no passenger: it stays cleared and is
    // written back cleared.
    int missing_seats = 0;
    std::string first_missing;
    for (int row = 1; row <= kMaxRows; ++row)
        for (int seat = 1; seat <= kMaxSeats; ++seat) {
            const std::string key = seat_key(row, seat);
            const auto value = doc.get(section, key);
            const auto v = value ? ws::parse_int_strict(*value) : std::nullopt;
            if (value && !v) bad(key, *value, "not a whole number", 0);
            if (!value && saved && missing_seats++ == 0) first_missing = key;
            if (row <= m->rows && seat <= m->seats) c.seat(row, seat) = is_on_map(*m, row, seat) && v.value_or(0) != 0;
        }
    if (missing_seats > 0)
        told.push_back(ws::name_text(file) + ": [" + section + "] " + std::to_string(missing_seats) +
                       " seat keys missing from " + first_missing + " on, read as empty");
    return told;
}

bool SaveLoadsheet(const TACConfig& c, std::string_view sim_folder, int model) {
    const ModelSpec* m = find_model(model);
    if (m == nullptr) return false;
    const std::string section = m->section;
    return ws::edit_profile(LoadsheetPath(sim_folder), [&](ws::IniDocument& doc) {
        bool ok = true;
        for (auto [key, value] : {std::pair{"PaxWeight", c.PaxWeight}, std::pair{"Crew", c.Crew},
                                  std::pair{"FAFront", c.FAFront}, std::pair{"FARear", c.FARear},
                                  std::pair{"CargoFwd", c.CargoFwd}, std::pair{"CargoAft", c.CargoAft},
                                  std::pair{"CargoAft2", c.CargoAft2}})
            ok = ok && doc.set(section, key, std::to_string(value));
        for (int row = 1; row <= kMaxRows; ++row)
            for (int seat = 1; seat <= kMaxSeats; ++seat)
                ok = ok && doc.set(section, seat_key(row, seat), c.seat(row, seat) ? "1" : "0");
        return ok;
    });
}

std::string StripCfgComment(std::string_view text) {
    const auto comment = text.find("//");
    return trim(text.substr(0, comment));
}

std::string KeepFromComma(std::string_view text) {
    const auto comma = text.find(',');
    return comma == std::string_view::npos ? std::string() : std::string(text.substr(comma));
}

std::string StationValue(const std::optional<std::string>& old_value, double pounds) {
    return rt::number_text(pounds, '.') + (old_value ? KeepFromComma(*old_value) : std::string());
}

bool WriteStationLoad(ws::IniDocument& cfg, std::string_view key, double pounds) {
    return cfg.set(kWeights, key, StationValue(cfg.get(kWeights, key), pounds));
}

ModelLoad LoadModel(std::string_view sim_folder, int model) {
    ModelLoad load;
    const ModelSpec* m = find_model(model);
    const std::string cfg = AircraftCfgPath(sim_folder, model);
    if (m == nullptr || cfg.empty()) {
        load.message = kNoCfg;
        return load;
    }
    // A file no real one resembles is named, not taken as empty.
    for (const std::string& file : {cfg, LoadsheetPath(sim_folder)})
        if (const std::string why = ws::profile_refusal(file); !why.empty()) {
            load.message = "Cannot read " + quoted(file) + "! It " + why + ".";
            return load;
        }
    const auto doc = read_document(cfg);
    const auto empty = doc ? doc->get(kWeights, "empty_weight") : std::nullopt;
    const auto pounds = empty ? rt::try_text_to_double(StripCfgComment(*empty), '.') : std::nullopt;
    if (!pounds || !std::isfinite(*pounds) || *pounds < kLeastEmptyPounds || *pounds > kMostEmptyPounds) {
        load.message = "No valid \"empty_weight\" in " + quoted(cfg) + "!";
        if (empty)
            load.message += "\n" + ws::bad_value_text(ws::name_text(cfg), kWeights, "empty_weight", *empty,
                                                      "not an empty weight of 1000 to 1000000 lb");
        return load;
    }
    ApplyModelDefaults(load.config, *m);
    const std::vector<std::string> refused = LoadLoadsheet(load.config, sim_folder, model);
    load.config.DOW = PoundsToKilograms(*pounds);
    load.ok = true;
    for (const std::string& line : refused) {
        std::fprintf(stderr, "paxcargo: %s\n", line.c_str());
        load.message += (load.message.empty() ? "" : "\n") + line;
    }
    if (!refused.empty()) load.message += "\nThese values were not taken.";
    // A save writes aircraft.cfg, then the load file: a save cut between
    // the two leaves station loads that are not the load file's.  Named, so
    // that a save makes them one again (a load with refused values is apart
    // from them anyway).
    const std::string sheet = LoadsheetPath(sim_folder);
    const auto sheet_doc = read_document(sheet);
    if (refused.empty() && sheet_doc && sheet_doc->has_section(m->section))
        for (const StationLoad& s : SaveStations(load.config, *m)) {
            const auto value = doc->get(kWeights, "station_load." + std::to_string(s.station));
            const auto lb = value ? ws::first_field_number(StripCfgComment(*value)) : std::nullopt;
            if (!lb || std::fabs(*lb - s.pounds) > 0.5) {
                load.message = "The station loads in " + quoted(cfg) + " are not the load in " + quoted(sheet) +
                               " (a save was cut short).\nSave the load to write both again.";
                break;
            }
        }
    return load;
}

SaveResult SaveModel(const TACConfig& c, std::string_view sim_folder, int model) {
    SaveResult result;
    const ModelSpec* m = find_model(model);
    const std::string cfg = AircraftCfgPath(sim_folder, model);
    if (m == nullptr || cfg.empty()) {
        result.message = kNoCfg;
        return result;
    }
    const std::string sheet = LoadsheetPath(sim_folder);
    const fs::path cfg_dir = fs::path(cfg).parent_path();
    const fs::path sheet_dir = fs::path(sheet).parent_path();
    std::error_code ec;
    // Both files first: a save that cannot finish changes nothing.
    // A read-only file is refused by its mode, whoever runs the editor.
    const auto cannot = [](const std::string& file, bool read_only) {
        return "Cannot write " + quoted(file) + "!" + (read_only ? " The file is read-only." : "") +
               "\nNothing was saved.";
    };
    if (ws::is_read_only_file(cfg) || !writable_folder(cfg_dir)) {
        result.message = cannot(cfg, ws::is_read_only_file(cfg));
        return result;
    }
    if (!fs::is_directory(sheet_dir, ec) || !writable_folder(sheet_dir) ||
        (fs::exists(sheet, ec) && (!fs::is_regular_file(sheet, ec) || ws::is_read_only_file(sheet)))) {
        result.message = cannot(sheet, ws::is_read_only_file(sheet));
        return result;
    }
    const std::vector<StationLoad> stations = SaveStations(c, *m);
    const bool cfg_written = ws::edit_profile(cfg, [&](ws::IniDocument& doc) {
        for (const StationLoad& s : stations)
            if (!WriteStationLoad(doc, "station_load." + std::to_string(s.station), s.pounds)) return false;
        return true;
    });
    // The system's reason ("No space left on device") after the file.
    const auto reason = [] {
        const std::string why = ws::last_write_reason();
        return why.empty() ? std::string() : " " + why + ".";
    };
    if (!cfg_written) {
        const bool read_only = ws::last_write_error() == ws::WriteError::read_only;
        result.message = "Cannot write " + quoted(cfg) + "!" + (read_only ? " The file is read-only." : reason()) +
                         "\nNothing was saved.";
        return result;
    }
    if (!SaveLoadsheet(c, sim_folder, model)) {
        result.message = "Cannot write " + quoted(sheet) + "!" + reason() + "\nThe station loads were saved in " +
                         quoted(cfg) + ", the load file was not changed.";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace paxcargo
