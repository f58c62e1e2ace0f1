#pragma once
// Named shared memory with the semantics of paging-file mappings.
//
// Over POSIX shared memory in the namespace (namespace.h); names are kept
// as given ("FM_Flight_Plan", case-sensitive).
//  - CreateFileMapping returns the existing mapping, contents intact, when
//    the name exists (GetLastError = ERROR_ALREADY_EXISTS), else a new
//    zero-filled one of exactly the size asked (GetLastError = 0).
//  - OpenFileMapping succeeds only for an existing mapping.
//  - A view spans the mapping's exact size (or fewer bytes when asked);
//    views are page-aligned.
//  - The process that created a mapping removes its name when it closes its
//    last handle to it, or when it exits; views already mapped elsewhere stay
//    valid.  A mapping left behind by a creator that died is recognised by
//    its creator's identity and treated as absent: create replaces it, open
//    fails.
// Handles are process-local.
//
// Views are kept: a view of a handle stays mapped from its first
// MapViewOfFile until that handle is closed.  MapViewOfFile of a handle
// already mapped (same offset, size and access) returns that view and
// counts it; UnmapViewOfFile releases one count, and after the last one the
// address is no view any more for this interface although its pages stay
// mapped, so that mapping it again costs no system call.  Closing the handle
// unmaps the released views for real (a view still counted goes at its last
// release).  Every view of one mapping shows the same bytes at once, in
// this process and in others, so a flush has nothing to write: these
// mappings live in memory, not in a file.

#include "platform/winsys/windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

using HANDLE = std::uintptr_t;  // 0 = none

inline constexpr std::uint32_t PAGE_READWRITE = 0x04;
inline constexpr std::uint32_t FILE_MAP_WRITE = 0x0002, FILE_MAP_READ = 0x0004,
                               FILE_MAP_ALL_ACCESS = 0x000F001F;

// 0 with ERROR_INVALID_PARAMETER for size 0 or an empty name.  An existing
// mapping is returned whatever size is asked, as Windows does.
HANDLE CreateFileMapping(std::string_view name, std::uint32_t size,
                         std::uint32_t protect = PAGE_READWRITE);
// 0 with ERROR_FILE_NOT_FOUND when absent.
HANDLE OpenFileMapping(std::uint32_t access, bool inherit, std::string_view name);
// bytes 0 = the whole mapping; offset must be 0 or a multiple of the page
// size.  nullptr on failure (ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED,
// ERROR_NOT_ENOUGH_MEMORY).
void* MapViewOfFile(HANDLE mapping, std::uint32_t access, std::uint32_t offsetHigh,
                    std::uint32_t offsetLow, std::size_t bytes);
// TRUE when address is the start of a view of this process (one count
// released), FALSE otherwise (ERROR_INVALID_PARAMETER).
BOOL UnmapViewOfFile(const void* address);
// TRUE when the range lies in a view of this process, else FALSE.  Orders
// the writes before it ahead of any that follow; no system call.
BOOL FlushViewOfFile(const void* address, std::size_t bytes);
// Closes a mapping handle: its released views are unmapped, views still
// counted stay valid.  FALSE for an unknown handle.
BOOL CloseHandle(HANDLE handle);
// The mapping's size in bytes, 0 for an unknown handle.
std::uint32_t MappingSize(HANDLE mapping);

// The names of the mappings CreateFileMapping could not make since the last
// call (another user's object under the name, no room in /dev/shm), each
// named on standard error with the reason when it failed; the list is
// emptied.  A program that cannot run without its blocks stops on it.
std::vector<std::string> TakeMappingFailures();

} // namespace ws
