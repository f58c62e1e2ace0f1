#pragma once
// Procedure-level error traps.  Each helper runs a body; when the body raises
// a run-time error the procedure is left at that point (the body stops where
// it is, whatever it wrote so far stays) and the helper returns false, after
// showing the message its kind of trap shows.  Returns true when the body ran
// to its end.
//
// What counts as a run-time error: rt::RuntimeError with its number, and four
// standard exceptions mapped to their classic numbers: std::out_of_range
// (a container's at()) -> 9, std::invalid_argument (a standard number
// conversion) -> 13, std::overflow_error -> 6, std::bad_alloc -> 7.
// Anything else passes through to the caller.
//
//   trap_and_leave(body)                 leave silently on any error
//   trap_overflow_report(name, body)     "Runtime Error 6 in Sub <name>" on an
//                                        overflow, other errors silent
//   trap_report_except_overflow(name, b) "Runtime Error <n> in Sub <name>" on
//                                        any error but 6, overflow silent
//   trap_error_number(name, body)        "Error Number <n> in Sub <name>" on
//                                        any error
// Messages go through rt::show_message with the default (empty) title.

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/runtime/message_sink.h"

namespace rt {

// "Runtime Error <number> in Sub <name>".
std::string runtime_error_text(int number, std::string_view sub_name);
// "Error Number <number> in Sub <name>".
std::string error_number_text(int number, std::string_view sub_name);

// Runs body; returns the number of the run-time error it raised, or nothing
// when it ran to its end.  The building block of the helpers below.
template <class Body>
std::optional<int> run_trapped(Body&& body) {
    try {
        std::forward<Body>(body)();
        return std::nullopt;
    } catch (const RuntimeError& e) {
        return e.number();
    } catch (const std::out_of_range&) {
        return err_subscript;
    } catch (const std::invalid_argument&) {
        return err_type_mismatch;
    } catch (const std::overflow_error&) {
        return err_overflow;
    } catch (const std::bad_alloc&) {
        return err_out_of_memory;
    }
}

template <class Body>
bool trap_and_leave(Body&& body) {
    return !run_trapped(std::forward<Body>(body)).has_value();
}

template <class Body>
bool trap_overflow_report(std::string_view sub_name, Body&& body) {
    const auto err = run_trapped(std::forward<Body>(body));
    if (!err) return true;
    if (*err == err_overflow) show_message(runtime_error_text(*err, sub_name));
    return false;
}

template <class Body>
bool trap_report_except_overflow(std::string_view sub_name, Body&& body) {
    const auto err = run_trapped(std::forward<Body>(body));
    if (!err) return true;
    if (*err != 0 && *err != err_overflow) show_message(runtime_error_text(*err, sub_name));
    return false;
}

template <class Body>
bool trap_error_number(std::string_view sub_name, Body&& body) {
    const auto err = run_trapped(std::forward<Body>(body));
    if (!err) return true;
    show_message(error_number_text(*err, sub_name));
    return false;
}

}  // namespace rt
