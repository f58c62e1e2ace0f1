// Several key scripts played on one start of the program: the start-up
// (configuration, navigation database, key table, the CDU window) is the
// most of a short script's time, and each script would pay it again.  The
// started program is copied (fork) once a script, so every script begins
// from the very state a run of its own begins from and cannot see what the
// one before did: its memory, its clock and the settings' copies as they
// stood at the start.  Each script's results go to files of its own in the
// batch folder, named after the script:
//   NAME.txt   the screens and verdicts (what a lone run prints)
//   NAME.err   its standard error
//   NAME.exit  its exit code (a signal N as 128 + N)
//   NAME/      the pictures "png FILE" writes
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace nc::script {

struct BatchOptions {
  std::vector<std::filesystem::path> scripts;
  std::filesystem::path folder;           // the batch folder (made if absent)
  std::filesystem::path settings_folder;  // the settings' copies, put back before each script
};

// Why the batch cannot be played as asked (two scripts of one name, a
// script that cannot be read); empty when it can.  Checked before the
// program starts.
std::string batch_refusal(const BatchOptions& options);

// Plays every script in a copy of this process, one after the other:
// `play` runs in the copy with the script's stream and picture folder and
// returns its exit code.  Returns 0 when every script was played (whatever
// its own code), 2 when the batch could not go on (the reason on standard
// error).  The process must have a single thread when it is copied.
int play_batch(const BatchOptions& options,
               const std::function<int(std::istream& script, const std::filesystem::path& png_dir)>& play);

}  // namespace nc::script
