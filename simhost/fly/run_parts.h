#pragma once
// The flight runner's parts that are not the flight: a shared block of the
// gauge mapped as a second user does, the flight's own simulator root, and
// small texts.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "platform/winsys/shared_memory.h"
#include "sharedblocks/catalog.h"

namespace fly {

// One of the gauge's shared blocks, mapped by name as a second user does.
class Block {
public:
    explicit Block(blocks::BlockId id) : id_(id) {}
    ~Block() { close(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    bool open() {
        if (view_) return true;
        handle_ = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, blocks::spec(id_).mapping_name);
        if (handle_ != 0) view_ = static_cast<std::byte*>(ws::MapViewOfFile(handle_, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
        return view_ != nullptr;
    }
    void close() {
        if (view_) ws::UnmapViewOfFile(view_);
        if (handle_) ws::CloseHandle(handle_);
        view_ = nullptr, handle_ = 0;
    }
    template <blocks::BlockId B>
    blocks::View<B> view() {
        return blocks::View<B>(std::span<std::byte>(view_, blocks::spec(id_).size));
    }

private:
    blocks::BlockId id_;
    ws::HANDLE handle_ = 0;
    std::byte* view_ = nullptr;
};

// Letters, digits, "-" and "/" of an identifier field.
std::string clean_ident(std::string s);
// A whole regular file of at most max_size bytes, read through the programs'
// one reader; empty when it cannot be read.
inline constexpr std::uint64_t kReadLimit = std::uint64_t{64} << 20;
std::string read_file(const std::filesystem::path& p, std::uint64_t max_size = kReadLimit);
// A simulator root of the flight's own beside its log: every folder of the
// laid-out root made anew, its small files (settings, plans, logbooks: what
// the programs write) copied and its large ones linked, with room for the
// gauge's log.  A flight writes only there: flights and tests that run side
// by side share nothing they write, and the laid-out root stays as built.
bool make_private_root(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);
// "1:02:03"
std::string clock_text(double seconds);

}  // namespace fly
