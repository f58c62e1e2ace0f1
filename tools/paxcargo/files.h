#pragma once
// The editor's files: the simulator folder (LOADEDITOR.INI, the registry,
// the user's choice), the load file Aircraft\Zelta\Loadsheet.dat and each
// model's aircraft.cfg.  Folder texts end in a separator; paths are resolved
// with the platform's Windows-path rules, so either separator serves and
// letter case does not matter.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winsys/profile.h"
#include "platform/winsys/registry.h"
#include "tools/paxcargo/load.h"

namespace paxcargo {

// Appends a separator ("/") to a non-empty text that does not end in "\"
// or "/".
std::string AddTrailingBackslash(std::string folder);

// True when the folder holds "FS9.exe" (any letter case).
bool IsSimulatorFolder(std::string_view folder);

struct FolderSearch {
    const ws::RegistryStore* registry = nullptr;
    std::string program_folder;  // where LOADEDITOR.INI lives
    // Asks the user for the simulator's program file; nothing on cancel.
    std::function<std::optional<std::string>()> choose_program;
    // The simulator root the program was started with: a stored folder
    // (LOADEDITOR.INI, the registry) outside it is passed over, so that a
    // copied root never writes into the one it was copied from.  Empty:
    // any folder.
    std::string root;
    // False: the folder found is not written back (a run that changes
    // nothing of the user's, such as a screenshot).
    bool keep = true;
};

// LOADEDITOR.INI's folder, else the registry's (each inside the root), else
// the user's choice;
// only a folder holding FS9.exe is returned and written back to
// LOADEDITOR.INI.  Empty when there is none.
std::string FindSimulatorFolder(const FolderSearch& search);
std::string LoadEditorIniPath(std::string_view program_folder);

// "Aircraft\<folder>\aircraft.cfg" of a model as a host path, empty when it
// does not exist.
std::string AircraftCfgPath(std::string_view sim_folder, int model);
// The load file's host path (existing or not).
std::string LoadsheetPath(std::string_view sim_folder);
// The load-file section of a model; empty outside 0 to 11.
std::string ModelSectionName(int model);

// One model's section of the load file into the record (defaults already
// applied): the unit weight with its default, the other counters only when
// present, whole numbers and within their counters' ranges, the 156 seat
// flags.  Gives the values it refused (a word, a decimal comma, out of
// range, missing from a saved section, an empty file), each with its file
// and line; the defaults stand for them.
std::vector<std::string> LoadLoadsheet(TACConfig& c, std::string_view sim_folder, int model);
// Writes the section in one edit of the file; false when it failed.
bool SaveLoadsheet(const TACConfig& c, std::string_view sim_folder, int model);

// The text before the first "//", trimmed of blanks.
std::string StripCfgComment(std::string_view text);
// The text from its first comma on (comma included); empty without one.
std::string KeepFromComma(std::string_view text);
// The new value of a station key: the pounds, then the old tail from its
// first comma.
std::string StationValue(const std::optional<std::string>& old_value, double pounds);

// Writes one station load into a document of an aircraft.cfg: the pounds,
// then the old value's tail from its first comma.  False when refused.
bool WriteStationLoad(ws::IniDocument& cfg, std::string_view key, double pounds);

// A model read whole, or the message that refuses it.
struct ModelLoad {
    bool ok = false;
    std::string message;  // why not loaded; or, loaded, station loads apart from the load file
    TACConfig config;
};
ModelLoad LoadModel(std::string_view sim_folder, int model);

// Saves the station loads into the model's aircraft.cfg and the load into
// the load file.  Both files are checked first; each is written whole or
// not at all.  On failure the message names the file and says what was
// written.
struct SaveResult {
    bool ok = false;
    std::string message;
};
SaveResult SaveModel(const TACConfig& c, std::string_view sim_folder, int model);

}  // namespace paxcargo
