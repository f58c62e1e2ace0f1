/*
 * Turns error numbers into exceptions that carry both the number and a readable message. raise and
 * the inline helpers in the header end in the RuntimeError constructors, which take their wording
 * from error_description.
 */
#include "platform/runtime/errors.h"

#include <string>

namespace rt {

// The returned views point at string literals, so they stay valid for the whole run. Named
// constants and plain numbers share one switch: a new constant whose number already stands here as
// a literal must replace that case, because duplicate labels do not compile.
std::string_view error_description(int number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case err_invalid_call: return "Invalid procedure call or argument";
    case err_overflow: return "Overflow";
    case err_out_of_memory: return "Out of memory";
    case err_subscript: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case err_division_by_zero: return "Division by zero";
    case err_type_mismatch: return "Type mismatch";
    case 14: return "Out of string space";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 48: return "Error in loading DLL";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case err_file_not_found: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case err_input_past_end: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case err_path_not_found: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 94: return "Invalid use of Null";
    default: return "Application-defined or object-defined error";
    }
}

// The base class is built first, so the message uses the parameter and not number_, which is not
// yet set. Number 6 gives "Runtime Error 6: Overflow".
RuntimeError::RuntimeError(int number)
    : std::runtime_error("Runtime Error " + std::to_string(number) + ": " +
                         std::string(error_description(number))),
      number_(number) {}

// The detail follows in parentheses: 53 with "a.txt" gives "Runtime Error 53: File not found
// (a.txt)".
RuntimeError::RuntimeError(int number, std::string detail)
    : std::runtime_error("Runtime Error " + std::to_string(number) + ": " +
                         std::string(error_description(number)) + " (" + detail + ")"),
      number_(number) {}

void raise(int number) { throw RuntimeError(number); }

}  // namespace rt
