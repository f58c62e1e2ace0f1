// Registers a laid-out simulator root as the simulator's install folder: the
// value "Exe Path" of the simulator's 9.0 key in the root's registry store.
// Every other value of the store stays as it was.
//
// usage: register_sim_root --root DIR
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/winsys/registry.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--root") {
        std::cerr << "usage: register_sim_root --root DIR\n";
        return 2;
    }
    const std::filesystem::path root = std::filesystem::absolute(argv[2]).lexically_normal();
    std::string folder = root.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    ws::RegistryStore store(root / "registry.ini");
    if (!store.set_string(ws::RegRoot::local_machine, "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                          "Exe Path", folder)) {
        std::cerr << "register_sim_root: cannot write " << store.file() << "\n";
        return 1;
    }
    return 0;
}
