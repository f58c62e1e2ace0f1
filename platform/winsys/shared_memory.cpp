#include "platform/winsys/shared_memory.h"

#include "platform/winsys/namespace.h"
#include "platform/winsys/private_objects.h"
#include "platform/winsys/windows_state.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ws {
namespace {

// Each object starts with one page of header; the mapping's bytes follow,
// so that views stay page-aligned.
constexpr std::uint32_t kMagic = 0x4D535641;  // "AVSM"
constexpr std::size_t kHeaderBytes = 4096;

struct Header {
    std::uint32_t magic;
    std::uint32_t size;
    std::int32_t creatorPid;
    std::uint32_t pad;
    std::uint64_t creatorStart;
};

struct HandleRec {
    std::string object;
    std::uint32_t size;
    int fd;
};
// A view; counts 0 is a released view kept mapped for its handle.
struct ViewRec {
    std::string object;
    std::size_t length;
    HANDLE handle;
    std::uint32_t offset;
    int prot;
    std::uint32_t counts;
};

std::recursive_mutex g_blocks_mutex;
std::map<HANDLE, HandleRec> g_handles;
std::map<std::uintptr_t, ViewRec> g_views;
// Objects this process created, with the handles and views that keep them.
std::map<std::string, int> g_created;
HANDLE g_nextHandle = 0x4000;
bool g_blocks_atexit = false;
std::vector<std::string> g_failed;  // names CreateFileMapping could not make

std::size_t pageSize() {
    static const std::size_t p = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return p;
}

bool readHeader(int fd, Header& h) {
    return pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && h.magic == kMagic;
}

bool headerIsMine(const std::string& object) {
    const int fd = shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    Header h{};
    const bool ok = readHeader(fd, h);
    close(fd);
    const ProcessId self = selfProcess();
    return ok && h.creatorPid == self.pid && h.creatorStart == self.start;
}

void release(const std::string& object) {
    auto it = g_created.find(object);
    if (it == g_created.end()) return;
    if (--it->second > 0) return;
    detail::StateLock lock;
    if (headerIsMine(object)) shm_unlink(object.c_str());
    g_created.erase(it);
}

void retain(const std::string& object) {
    auto it = g_created.find(object);
    if (it != g_created.end()) ++it->second;
}

HANDLE addHandle(const std::string& object, std::uint32_t size, int fd) {
    const HANDLE h = g_nextHandle;
    g_nextHandle += 4;
    g_handles[h] = HandleRec{object, size, fd};
    retain(object);
    return h;
}

constexpr int kAbsent = -1, kRefused = -2;

// "shared memory "FM_Panel" (/dev/shm/av-<secret>.u1000.shm.FM_Panel)"
std::string describe(std::string_view name, const std::string& object) {
    return "shared memory \"" + std::string(name) + "\" (/dev/shm" + object + ")";
}

// Opens an existing live object: fd and its size; kAbsent when there is
// none, kRefused (told on standard error) when it is not ours alone.  A dead
// creator's object is removed.
int openLive(std::string_view name, const std::string& object, std::uint32_t& size) {
    const int fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) {
        if (errno == ENOENT) return kAbsent;
        detail::refuse(describe(name, object), errno == EACCES ? std::string("this user may not open it")
                                                               : std::string(std::strerror(errno)));
        return kRefused;
    }
    Header h{};
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0 || !detail::ownedPrivately(st, &why)) {
        close(fd);
        detail::refuse(describe(name, object), why.empty() ? std::string(std::strerror(errno)) : why);
        return kRefused;
    }
    if (!readHeader(fd, h) ||
        static_cast<std::uint64_t>(st.st_size) < kHeaderBytes + static_cast<std::uint64_t>(h.size) ||
        !processAlive(ProcessId{h.creatorPid, h.creatorStart})) {
        close(fd);
        shm_unlink(object.c_str());
        return kAbsent;
    }
    size = h.size;
    return fd;
}

// The object names in /dev/shm (without the leading '/') that start so.
std::vector<std::string> objectsStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir("/dev/shm")) {
        while (const dirent* e = readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace

HANDLE CreateFileMapping(std::string_view name, std::uint32_t size, std::uint32_t protect) {
    if (name.empty() || size == 0 || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(g_blocks_mutex);
    detail::StateLock lock;  // one creator at a time in the namespace
    const std::string object = posixObjectName("shm", name);
    if (object.empty()) {  // no link secret (told aloud)
        g_failed.emplace_back(name);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::uint32_t existing = 0;
    const int live = openLive(name, object, existing);
    if (live >= 0) {
        const HANDLE h = addHandle(object, existing, live);
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
    }
    if (live == kRefused) {
        g_failed.emplace_back(name);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Made meanwhile by someone outside the namespace's lock: not ours.
        const int error = errno;
        g_failed.emplace_back(name);
        detail::refuse(describe(name, object), error == EEXIST ? std::string("another process made it first")
                                                               : std::string(std::strerror(error)));
        SetLastError(error == EACCES || error == EEXIST ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::size_t total = kHeaderBytes + (size + pageSize() - 1) / pageSize() * pageSize();
    const ProcessId self = selfProcess();
    Header h{kMagic, size, self.pid, 0, self.start};
    // Every page is given to the object now (which sizes it): on a full
    // /dev/shm the creation fails here, named, instead of a SIGBUS at the
    // first write to a view.
    if (!detail::reserveBytes(fd, total, "make " + describe(name, object)) ||
        pwrite(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) {
        close(fd);
        shm_unlink(object.c_str());
        g_failed.emplace_back(name);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (!g_blocks_atexit) {
        g_blocks_atexit = true;
        std::atexit(detail::unlinkCreatedSharedMemory);
    }
    g_created[object] = 0;
    const HANDLE handle = addHandle(object, size, fd);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE OpenFileMapping(std::uint32_t, bool, std::string_view name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(g_blocks_mutex);
    detail::StateLock lock;
    const std::string object = posixObjectName("shm", name);
    if (object.empty()) {  // no link secret (told aloud)
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::uint32_t size = 0;
    const int fd = openLive(name, object, size);
    if (fd < 0) {
        SetLastError(fd == kRefused ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return addHandle(object, size, fd);
}

void* MapViewOfFile(HANDLE mapping, std::uint32_t access, std::uint32_t offsetHigh,
                    std::uint32_t offsetLow, std::size_t bytes) {
    std::lock_guard guard(g_blocks_mutex);
    auto it = g_handles.find(mapping);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const HandleRec& rec = it->second;
    if (offsetHigh != 0 || offsetLow > rec.size || offsetLow % pageSize() != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t available = rec.size - offsetLow;
    if (bytes == 0) bytes = available;
    if (bytes == 0 || bytes > available) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int prot = (access & (FILE_MAP_WRITE | 0x0001)) || access == FILE_MAP_ALL_ACCESS
                         ? PROT_READ | PROT_WRITE
                         : PROT_READ;
    for (auto& [address, view] : g_views) {
        if (view.handle != mapping || view.offset != offsetLow || view.length != bytes || view.prot != prot)
            continue;
        ++view.counts;
        retain(view.object);
        SetLastError(ERROR_SUCCESS);
        return reinterpret_cast<void*>(address);
    }
    void* p = mmap(nullptr, bytes, prot, MAP_SHARED, rec.fd,
                   static_cast<off_t>(kHeaderBytes + offsetLow));
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    g_views[reinterpret_cast<std::uintptr_t>(p)] = ViewRec{rec.object, bytes, mapping, offsetLow, prot, 1};
    retain(rec.object);
    SetLastError(ERROR_SUCCESS);
    return p;
}

BOOL UnmapViewOfFile(const void* address) {
    std::lock_guard guard(g_blocks_mutex);
    auto it = g_views.find(reinterpret_cast<std::uintptr_t>(address));
    if (it == g_views.end() || it->second.counts == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ViewRec& view = it->second;
    release(view.object);
    // Kept mapped while its handle is open; a view whose handle was closed
    // goes with its last release.
    if (--view.counts == 0 && !g_handles.count(view.handle)) {
        munmap(const_cast<void*>(address), view.length);
        g_views.erase(it);
    }
    return 1;
}

BOOL FlushViewOfFile(const void* address, std::size_t bytes) {
    std::lock_guard guard(g_blocks_mutex);
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    auto it = g_views.upper_bound(a);
    if (it == g_views.begin()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    --it;
    const std::uintptr_t start = it->first, end = start + it->second.length;
    if (it->second.counts == 0 || a >= end || (bytes != 0 && bytes > end - a)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The pages are the mapping's own memory, which every process sees as
    // it is written: nothing to ask of the kernel.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard guard(g_blocks_mutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    for (auto v = g_views.begin(); v != g_views.end();) {
        if (v->second.handle == handle && v->second.counts == 0) {
            munmap(reinterpret_cast<void*>(v->first), v->second.length);
            v = g_views.erase(v);
        } else {
            ++v;
        }
    }
    close(it->second.fd);
    const std::string object = it->second.object;
    g_handles.erase(it);
    release(object);
    return 1;
}

std::vector<std::string> TakeMappingFailures() {
    std::lock_guard guard(g_blocks_mutex);
    // Each name once, in the order it first failed: a block asked for
    // twice is still one block.
    std::vector<std::string> failed;
    for (std::string& name : g_failed)
        if (std::find(failed.begin(), failed.end(), name) == failed.end()) failed.push_back(std::move(name));
    g_failed.clear();
    return failed;
}

std::uint32_t MappingSize(HANDLE mapping) {
    std::lock_guard guard(g_blocks_mutex);
    auto it = g_handles.find(mapping);
    return it == g_handles.end() ? 0 : it->second.size;
}

namespace detail {

void unlinkCreatedSharedMemory() {
    std::lock_guard lock(g_blocks_mutex);
    for (auto& [object, refs] : g_created)
        if (headerIsMine(object)) shm_unlink(object.c_str());
    g_created.clear();
}

void reclaimSharedMemory(std::string_view ns, bool includingOwn) {
    std::string prefix = userObjectPrefix();
    if (prefix.empty()) return;
    if (!ns.empty()) prefix.append(ns).append(".shm.");
    const ProcessId self = selfProcess();
    for (const std::string& name : objectsStartingWith(prefix)) {
        const std::string object = "/" + name;
        if (ns.empty() && object.find(".shm.", prefix.size()) == std::string::npos) continue;
        const int fd = shm_open(object.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
        if (fd < 0) continue;
        struct stat st {};
        Header h{};
        bool leftover = false;
        // Only an object as this process makes them: this user's, a regular
        // file of mode 0600 (an object of the user's own that happens to
        // bear such a name is left alone).
        if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600) {
            if (readHeader(fd, h)) {
                const ProcessId creator{h.creatorPid, h.creatorStart};
                leftover = (includingOwn && creator == self) || (!(creator == self) && !processAlive(creator));
            } else {
                // Never finished: made empty and given its pages, the header
                // not yet written (its first bytes still zero).
                std::uint32_t first = 1;
                const bool unwritten = st.st_size == 0 || (static_cast<std::size_t>(st.st_size) % pageSize() == 0 &&
                                                           pread(fd, &first, sizeof first, 0) == sizeof first && first == 0);
                leftover = unwritten && std::time(nullptr) - st.st_mtime > kLeftoverAgeSeconds;
            }
        }
        close(fd);
        if (leftover) shm_unlink(object.c_str());
    }
}

} // namespace detail

} // namespace ws
