// The help texts over the CDU screen: the general one and the one of the page
// shown, read from the program's Help folder into the help box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

class QWidget;

namespace nc {

class HelpBox;

// The help file of a page ("Rte.rtf", ...), or empty for a page without one.
// On LEGS pages HOLD AT is tested before RTE DATA.
std::string_view help_file_name(std::int16_t page, bool hold_at_mode, bool rte_data_mode);
inline constexpr std::string_view kGeneralHelpFile = "General.rtf";

// The folder the files are read from; the program's folder + "Help" unless set.
void set_help_folder(std::filesystem::path folder);
std::filesystem::path help_folder();

// The box over a face widget (the CDU view unless given), made on first use.
HelpBox* help_box(QWidget* face = nullptr);
void forget_help_box();

// Load the file (a page without a file, or a file that cannot be read,
// keeps the text shown before), place and style the box and show it.
void show_general_help();
void show_page_help();

// Fills the mouse path's paging and closing of the help box.
void install_help();

}  // namespace nc
