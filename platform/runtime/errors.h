#pragma once
// Run-time errors with the classic numbers (6 overflow, 9 subscript out of
// range, 13 type mismatch, ...).  Every checked operation of this library
// reports a failure by throwing rt::RuntimeError; the trap helpers of
// platform/runtime/trap.h catch it at procedure level.

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// The error numbers in use.  Other numbers may be raised too; these are the
// ones the runtime library itself raises or that callers commonly test.
inline constexpr int err_invalid_call = 5;       // invalid procedure call or argument
inline constexpr int err_overflow = 6;           // arithmetic or conversion overflow
inline constexpr int err_out_of_memory = 7;
inline constexpr int err_subscript = 9;          // subscript out of range
inline constexpr int err_division_by_zero = 11;
inline constexpr int err_type_mismatch = 13;     // text that is not a number
inline constexpr int err_file_not_found = 53;
inline constexpr int err_input_past_end = 62;
inline constexpr int err_path_not_found = 76;

// The short English description of an error number ("Overflow",
// "Subscript out of range", ...); "Application-defined or object-defined
// error" for numbers without one.
std::string_view error_description(int number);

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    RuntimeError(int number, std::string detail);
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Throws RuntimeError(number).
[[noreturn]] void raise(int number);
[[noreturn]] inline void raise_overflow() { raise(err_overflow); }
[[noreturn]] inline void raise_subscript() { raise(err_subscript); }
[[noreturn]] inline void raise_type_mismatch() { raise(err_type_mismatch); }
[[noreturn]] inline void raise_division_by_zero() { raise(err_division_by_zero); }

}  // namespace rt
