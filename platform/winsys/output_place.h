#pragma once
// Where a program is told to put its output, judged before any work: only a
// place that can take the output is taken, and judging it never opens it
// (a FIFO without a reader would hold the program at its start, a device
// such as /dev/full would lose every byte while the program ends with 0).
// Paths are host paths, taken as given (relative to the working folder).
//
// A refusal is a reason a person reads after the name: "is a regular file,
// not a folder", "is a FIFO, not a regular file", "lies in a folder that is
// not there".

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace ws {

// An output folder: one that is there, or one to be made (everything on the
// way that is there is a folder).  Empty when it is taken.
std::string output_folder_refusal(std::string_view path);

// An output file: a regular file that is there, or a new one in a folder
// that is there.  Empty when it is taken.
std::string output_file_refusal(std::string_view path);

// The end of a program's writing to a stream: flushed, and whether every
// byte reached it.  Empty when it did, else the reason ("No space left on
// device").  A program whose output is lost ends with a failure.
std::string output_failure(std::ostream& out);
std::string output_failure(std::FILE* out);

}  // namespace ws
