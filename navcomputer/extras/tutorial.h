// The tutorial player: a lesson of steps run on the live CDU.  A yellow box
// marks the key the current step expects, its instruction stands in the
// scratchpad and its voice plays on sound channel 9; the expected key (on
// the step's page) moves on, and after the last step the lesson chooser
// comes back.  Whether a lesson runs is g_cdu.tutorial_active.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "navcomputer/extras/tutorial_file.h"

namespace nc::extras {

struct TutorialState {
  std::vector<TutorialStep> steps;  // the lesson's steps (tutorial_last = size)
  std::int16_t step = 0;            // tutorial_step
  bool message_pending = false;     // the instruction goes to the scratchpad after the key
  // A lesson was started and has neither ended nor been given up; NO on
  // the end question resumes only such a lesson.
  bool lesson_open = false;
  std::vector<std::string> lessons;  // the chooser's list, as last listed
  std::vector<std::filesystem::path> lesson_files;  // each listed lesson's file

  std::int16_t last() const { return static_cast<std::int16_t>(steps.size()); }
};
extern TutorialState g_tutorial;

// The folder "Tutorials" under the program folder.
std::filesystem::path tutorials_folder();
// Refills the chooser's list with the lessons, "*.fmc" of the folder (names
// without the extension, sorted without regard to case, each bound to its
// file); true when at least one lesson exists (the first is then selected
// and START enabled).
bool list_tutorials();
// Lists the lessons and, when there are any, shows the chooser over the
// CDU; true when it shows.  The CDU menu's "Select Tutorial" calls this.
bool show_tutorial_chooser();

void start_tutorial(const std::string& lesson);
// Starts the lesson of a file as listed (not looked up again by its name,
// which another lesson may share).
void start_tutorial_file(const std::filesystem::path& file);
// The key text of a CDU key pressed while a lesson runs, before its effect.
void check_tutorial_key(const std::string& key_text);
// Moves the box onto the first key of the table named as the step's key.
void show_tutorial_step();
// The FMC entries of the start-up, with transition altitude 18000 and the
// maximum cruise altitude left as it is.
void set_tutorial_defaults();
// The step's instruction once after a step began, for the scratchpad.
std::optional<std::string> take_tutorial_message();

// Ends the lesson (the question's YES, a normal end): stops the timer.
void end_tutorial();
// The question's NO: the lesson goes on at its step when it is still open.
void resume_tutorial();

// The voice of the current step on channel 9: stop, clear, load, play once.
void play_tutorial_voice();

// The key press, EXEC "TUTORIAL", start-up and sound release wiring.
void install_tutorials();

}  // namespace nc::extras
