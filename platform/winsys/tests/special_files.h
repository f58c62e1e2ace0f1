#pragma once
// What may lie where a program expects a regular file: a folder, a FIFO
// (whose open would block without a writer) and a link to an endless device.
// Readers refuse each with the reason ws::read_regular_file gives.

#include <sys/stat.h>

#include <filesystem>

namespace test_files {

enum class Special { folder, fifo, link_to_zero };

struct SpecialCase {
    const char* kind;
    Special special;
    const char* reason;
};

inline constexpr SpecialCase kSpecialCases[] = {
    {"folder", Special::folder, "is a folder"},
    {"FIFO", Special::fifo, "is not a regular file"},
    {"link to /dev/zero", Special::link_to_zero, "is not a regular file"},
};

// Puts the special file at `file`; false when it could not.
inline bool plant(Special special, const std::filesystem::path& file) {
    std::error_code ec;
    switch (special) {
        case Special::folder: return std::filesystem::create_directories(file, ec);
        case Special::fifo: return ::mkfifo(file.c_str(), 0600) == 0;
        case Special::link_to_zero: std::filesystem::create_symlink("/dev/zero", file, ec); return !ec;
    }
    return false;
}

}  // namespace test_files
