#pragma once
// Process environment variables with the Windows rules: names compare
// ignoring ASCII letter case (an existing variable keeps its spelling when it
// is set again), and a read goes through the caller's buffer.  The variables
// are the real ones of this process, so they outlive an unload and reload of
// a module and are inherited by programs it starts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

// The value of a variable; nullopt when it does not exist.
std::optional<std::string> env_value(std::string_view name);

// GetEnvironmentVariable into a buffer of `size` bytes that was emptied
// before the read: a missing variable, or one whose value does not fit with
// its terminating NUL (size - 1 bytes at most), reads as empty.
std::string env_get(std::string_view name, std::size_t size);

// Sets or removes a variable.  False for a name that is empty or holds "="
// or NUL, or a value that holds NUL.
bool env_set(std::string_view name, std::string_view value);
bool env_remove(std::string_view name);

}  // namespace ws
