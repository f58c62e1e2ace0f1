#include "platform/winsys/atoms.h"

#include "platform/winsys/windows_state.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace ws {
namespace {

using detail::kAtomSlots;
using detail::kFirstStringAtom;

// "#n" with 1 <= n < 0xC000: the integer atom n; 0 for anything else.
ATOM integerAtom(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return 0;
    unsigned long v = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<unsigned long>(c - '0');
        if (v >= kFirstStringAtom) return 0;
    }
    return static_cast<ATOM>(v);
}

bool holds(const detail::AtomSlot& a, std::string_view name) {
    return a.refs != 0 && detail::equalsNoCase(a.name, a.length, name.data(), name.size());
}

// Where each name was found last (per thread: readers hold no lock).
std::unordered_map<std::string, int>& slotHints() {
    thread_local auto* m = new std::unordered_map<std::string, int>;  // outlives exit handlers
    return *m;
}

int findSlot(const detail::SharedState& s, std::string_view name) {
    auto& hints = slotHints();
    const std::string key(name);
    if (auto it = hints.find(key); it != hints.end() && holds(s.atoms[it->second], name)) return it->second;
    for (int i = 0; i < kAtomSlots; ++i) {
        if (!holds(s.atoms[i], name)) continue;
        if (hints.size() > kAtomSlots) hints.clear();
        hints[key] = i;
        return i;
    }
    return -1;
}

} // namespace

ATOM GlobalAddAtom(std::string_view name) {
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ATOM a = integerAtom(name)) return a;
    detail::StateLock lock;
    if (!lock.state()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto& s = *lock.state();
    int i = findSlot(s, name);
    if (i >= 0) {
        ++s.atoms[i].refs;
        return static_cast<ATOM>(kFirstStringAtom + i);
    }
    for (i = 0; i < kAtomSlots; ++i) {
        auto& a = s.atoms[i];
        if (a.refs == 0) {
            std::memset(a.name, 0, sizeof a.name);
            std::memcpy(a.name, name.data(), name.size());
            a.length = static_cast<std::uint32_t>(name.size());
            a.refs = 1;
            return static_cast<ATOM>(kFirstStringAtom + i);
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

ATOM GlobalFindAtom(std::string_view name) {
    if (name.empty() || name.size() > 255) return 0;
    if (ATOM a = integerAtom(name)) return a;
    int i = -1;
    if (!detail::readState([&](const detail::SharedState& s) { i = findSlot(s, name); })) return 0;
    if (i < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<ATOM>(kFirstStringAtom + i);
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom != 0 && atom < kFirstStringAtom) return 0;
    const int i = atom - kFirstStringAtom;
    if (atom == 0 || i >= kAtomSlots) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    detail::StateLock lock;
    if (!lock.state() || lock.state()->atoms[i].refs == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    --lock.state()->atoms[i].refs;
    return 0;
}

std::string GlobalGetAtomName(ATOM atom) {
    if (atom == 0) return {};
    if (atom < kFirstStringAtom) {
        std::string name = "#";
        name += std::to_string(atom);
        return name;
    }
    const int i = atom - kFirstStringAtom;
    if (i >= kAtomSlots) return {};
    std::string name;
    detail::readState([&](const detail::SharedState& s) {
        const auto& a = s.atoms[i];
        if (a.refs == 0 || a.length > sizeof a.name)
            name.clear();
        else
            name.assign(a.name, a.length);
    });
    return name;
}

} // namespace ws
