#include "platform/winsys/atoms.h"
#include "platform/winsys/shared_memory.h"
#include "xp_test_support.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SharedMemory = xptest::Isolated;
using Atoms = xptest::Isolated;

TEST_F(SharedMemory, CreateReturnsTheExistingMappingWithItsContents) {
    const ws::HANDLE first = ws::CreateFileMapping("FM_Flight_Plan", 6156);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(ws::GetLastError(), 0u);
    auto* view = static_cast<std::uint8_t*>(ws::MapViewOfFile(first, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    view[6155] = 0xA5;
    EXPECT_EQ(ws::FlushViewOfFile(view, 6156), 1);

    // A second create (even with another size) gets the same mapping.
    const ws::HANDLE second = ws::CreateFileMapping("FM_Flight_Plan", 100);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ws::MappingSize(second), 6156u);
    auto* again = static_cast<std::uint8_t*>(ws::MapViewOfFile(second, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[6155], 0xA5);
    again[0] = 7;
    EXPECT_EQ(view[0], 7);  // one memory

    // Names are case-sensitive, as kernel object names are.
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "fm_flight_plan"), 0u);
    EXPECT_EQ(ws::GetLastError(), ws::ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(ws::UnmapViewOfFile(again), 1);
    EXPECT_EQ(ws::UnmapViewOfFile(again), 0);  // twice
    EXPECT_EQ(ws::UnmapViewOfFile(view + 1), 0);  // not a view start
    EXPECT_EQ(ws::FlushViewOfFile(again, 1), 0);  // no longer mapped
    EXPECT_EQ(ws::UnmapViewOfFile(view), 1);
    EXPECT_EQ(ws::CloseHandle(second), 1);
    EXPECT_EQ(ws::CloseHandle(first), 1);
    EXPECT_EQ(ws::CloseHandle(first), 0);
}

TEST_F(SharedMemory, ExactSizesAndViewLimits) {
    const ws::HANDLE h = ws::CreateFileMapping("FM_Panel", 108);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 109), nullptr);
    void* v = ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 108);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ws::FlushViewOfFile(static_cast<char*>(v) + 100, 8), 1);
    EXPECT_EQ(ws::FlushViewOfFile(static_cast<char*>(v) + 100, 9), 0);  // past the view
    EXPECT_EQ(ws::MapViewOfFile(0x1234, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
    EXPECT_EQ(ws::CreateFileMapping("", 10), 0u);
    EXPECT_EQ(ws::CreateFileMapping("Zero", 0), 0u);
    ws::UnmapViewOfFile(v);
    ws::CloseHandle(h);
}

TEST_F(SharedMemory, OpenNeedsAnExistingMappingAndTheCreatorsLastReleaseRemovesIt) {
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Change"), 0u);
    const ws::HANDLE created = ws::CreateFileMapping("FM_Change", 472);
    ASSERT_NE(created, 0u);
    const ws::HANDLE opened = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Change");
    ASSERT_NE(opened, 0u);
    EXPECT_EQ(ws::MappingSize(opened), 472u);
    void* view = ws::MapViewOfFile(opened, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    ws::CloseHandle(created);
    ws::CloseHandle(opened);
    // The view still holds the mapping.
    const ws::HANDLE still = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Change");
    EXPECT_NE(still, 0u);
    ws::CloseHandle(still);
    EXPECT_EQ(ws::UnmapViewOfFile(view), 1);
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Change"), 0u);
}

// Whether this process has anything mapped at that page.
bool pageMapped(const void* p) {
    return msync(const_cast<void*>(p), 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST_F(SharedMemory, AViewIsKeptAndCountedWhileItsHandleIsOpen) {
    const ws::HANDLE h = ws::CreateFileMapping("FM_Autopilot", 200);
    ASSERT_NE(h, 0u);
    auto* v = static_cast<std::uint8_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0), v) << "the same view, counted";
    void* const readOnly = ws::MapViewOfFile(h, ws::FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(readOnly, v) << "another access is another view";
    EXPECT_EQ(ws::UnmapViewOfFile(readOnly), 1);
    EXPECT_EQ(ws::UnmapViewOfFile(v), 1);
    EXPECT_EQ(ws::FlushViewOfFile(v, 10), 1) << "one count is left";
    EXPECT_EQ(ws::UnmapViewOfFile(v), 1);
    EXPECT_EQ(ws::UnmapViewOfFile(v), 0) << "released";
    EXPECT_EQ(ws::FlushViewOfFile(v, 10), 0);
    EXPECT_TRUE(pageMapped(v)) << "kept for the next mapping";

    v[5] = 42;
    EXPECT_EQ(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0), v);
    const ws::HANDLE other = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Autopilot");
    auto* w = static_cast<std::uint8_t*>(ws::MapViewOfFile(other, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, v) << "views are kept per handle";
    EXPECT_EQ(w[5], 42);

    // A closed handle takes its released views along; a counted one lives
    // until its last release.
    EXPECT_EQ(ws::UnmapViewOfFile(w), 1);
    EXPECT_EQ(ws::CloseHandle(other), 1);
    EXPECT_FALSE(pageMapped(w));
    EXPECT_EQ(ws::CloseHandle(h), 1);
    EXPECT_TRUE(pageMapped(v));
    EXPECT_EQ(v[5], 42);
    EXPECT_EQ(ws::UnmapViewOfFile(v), 1);
    EXPECT_FALSE(pageMapped(v));
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Autopilot"), 0u) << "the creator let go";
}

TEST_F(SharedMemory, ACrashedCreatorsSegmentIsReplaced) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const ws::HANDLE h = ws::CreateFileMapping("FM_Performance", 120);
        auto* v = static_cast<std::uint8_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (v) v[0] = 99;
        _exit(h && v ? 0 : 1);  // no clean-up: as a crash leaves it
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, "FM_Performance"), 0u);
    const ws::HANDLE h = ws::CreateFileMapping("FM_Performance", 120);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ws::GetLastError(), 0u);  // a new one
    auto* v = static_cast<std::uint8_t*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 0);
    ws::UnmapViewOfFile(v);
    ws::CloseHandle(h);
}

TEST_F(Atoms, ReferenceCountedAndCaseInsensitive) {
    EXPECT_EQ(ws::GlobalFindAtom("QNVLINKFMC"), 0);
    const ws::ATOM a = ws::GlobalAddAtom("QNVLINKFMC");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(ws::GlobalAddAtom("qnvlinkfmc"), a);
    EXPECT_EQ(ws::GlobalFindAtom("QnvLinkFmc"), a);
    EXPECT_EQ(ws::GlobalGetAtomName(a), "QNVLINKFMC");
    EXPECT_NE(ws::GlobalAddAtom("QNVLINKPANEL"), a);

    EXPECT_EQ(ws::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(ws::GlobalFindAtom("QNVLINKFMC"), a);  // one add left
    EXPECT_EQ(ws::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(ws::GlobalFindAtom("QNVLINKFMC"), 0);
    EXPECT_EQ(ws::GlobalDeleteAtom(a), a);  // no such atom
    EXPECT_EQ(ws::GlobalGetAtomName(a), "");
}

TEST_F(Atoms, IntegerAtomsAndLimits) {
    EXPECT_EQ(ws::GlobalAddAtom("#1234"), 1234);
    EXPECT_EQ(ws::GlobalFindAtom("#1234"), 1234);
    EXPECT_EQ(ws::GlobalDeleteAtom(1234), 0);
    EXPECT_EQ(ws::GlobalGetAtomName(1234), "#1234");
    EXPECT_GE(ws::GlobalAddAtom("#49152"), 0xC000);  // too big: a string atom
    EXPECT_EQ(ws::GlobalAddAtom(""), 0);
    EXPECT_EQ(ws::GlobalAddAtom(std::string(256, 'x')), 0);
    EXPECT_NE(ws::GlobalAddAtom(std::string(255, 'x')), 0);
}

TEST_F(Atoms, SharedBetweenProcessesAndSurviveTheAdder) {
    // This process takes part in the namespace, which lives on after the
    // adder (a namespace's last process takes its atoms along).
    ASSERT_FALSE(ws::runtimeFolder().empty());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(ws::GlobalAddAtom("FSASMLIB:IPC:1F:1") != 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const ws::ATOM a = ws::GlobalFindAtom("fsasmlib:ipc:1f:1");
    ASSERT_NE(a, 0);
    EXPECT_EQ(ws::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(ws::GlobalFindAtom("FSASMLIB:IPC:1F:1"), 0);
}

TEST_F(Atoms, NamespacesDoNotMeet) {
    const ws::ATOM a = ws::GlobalAddAtom("QNVLINKCHNG");
    ASSERT_NE(a, 0);
    const auto first = ws::runtimeFolder();
    ws::setNamespace(xptest::uniqueNamespace());
    EXPECT_EQ(ws::GlobalFindAtom("QNVLINKCHNG"), 0);
    std::filesystem::remove_all(first);
}

} // namespace
