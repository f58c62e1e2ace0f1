// A second process for the cross-process tests.
//
//   simhost_peer block MAPPING ATOM TITLE VALUE
//       creates a 4-byte mapping holding VALUE, adds ATOM, shows a window
//       titled TITLE and waits (at most 20 s) until the window is closed;
//       then deletes the atom, closes the mapping and exits 0.
//   simhost_peer hold MAPPING SIZE
//       creates a zero-filled mapping of SIZE bytes, prints "held" and waits
//       until killed (at most 60 s).
//   simhost_peer fsuipc-read OFFSET SIZE
//       reads through the interprocess FSUIPC link and prints the result
//       code and the bytes in hex.
//   simhost_peer fsuipc-write OFFSET VALUE
//       writes a 32-bit value and prints the result code.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/fsuipc/ipc_client.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"
#include "platform/winsys/windows.h"

namespace {

int block(const char* mapping, const char* atom_name, const char* title, std::int32_t value) {
    const ws::HANDLE h = ws::CreateFileMapping(mapping, 4);
    if (!h) return 3;
    auto* view = static_cast<std::int32_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view) return 4;
    *view = value;
    const ws::ATOM atom = ws::GlobalAddAtom(atom_name);
    ws::WindowSpec spec;
    spec.className = "PEER";
    spec.title = title;
    const ws::HWND w = ws::CreateWindow(spec);
    if (!w || !atom) return 5;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ws::IsWindow(w) && std::chrono::steady_clock::now() < until) ws::WaitMessages(100);
    const bool closed = !ws::IsWindow(w);
    while (ws::GlobalFindAtom(atom_name)) ws::GlobalDeleteAtom(atom);
    ws::UnmapViewOfFile(view);
    ws::CloseHandle(h);
    ws::ShutdownWindows();
    return closed ? 0 : 6;
}

int hold(const char* mapping, std::uint32_t size) {
    const ws::HANDLE h = ws::CreateFileMapping(mapping, size);
    if (!h) return 3;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    ws::CloseHandle(h);
    return 0;
}

int fsuipc_read(std::uint32_t offset, std::uint32_t size) {
    fsuipc::IpcClient client;
    std::uint32_t r = 0;
    if (!client.open(0, r)) {
        std::printf("open %u\n", r);
        return 1;
    }
    std::vector<unsigned char> bytes(size);
    if (!client.read(offset, size, bytes.data(), r) || !client.process(r)) {
        std::printf("result %u\n", r);
        return 1;
    }
    std::printf("result %u", r);
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i) std::printf(" %02X", bytes[i]);
    std::printf("\n");
    client.close();
    return 0;
}

int fsuipc_write(std::uint32_t offset, std::uint32_t value) {
    fsuipc::IpcClient client;
    std::uint32_t r = 0;
    if (!client.open(0, r)) {
        std::printf("open %u\n", r);
        return 1;
    }
    const bool ok = client.write(offset, 4, &value, r) && client.process(r);
    std::printf("result %u\n", r);
    client.close();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "block") == 0) return block(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)));
    if (argc == 4 && std::strcmp(argv[1], "fsuipc-read") == 0)
        return fsuipc_read(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)));
    if (argc == 4 && std::strcmp(argv[1], "fsuipc-write") == 0)
        return fsuipc_write(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)));
    std::fprintf(stderr, "usage: simhost_peer block|fsuipc-read|fsuipc-write ...\n");
    return 2;
}
