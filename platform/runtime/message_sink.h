#pragma once
// Where the runtime's own messages go (the texts of the error traps).  The
// runtime cannot depend on the window system, so it owns this hook: the
// window-system layer installs its message-box service here, tests install a
// recorder.  Without a sink installed, messages are written to stderr as
// "title: text" (or just the text when the title is empty).

#include <functional>
#include <string_view>

namespace rt {

// text: the message; title: the box's title, empty for the program's default
// title (a box "with an OK button and no title of its own").
using MessageSink = std::function<void(std::string_view text, std::string_view title)>;

// Installs a sink; an empty function restores the default (stderr).
// Returns the sink that was installed before, so a caller can restore it.
MessageSink set_message_sink(MessageSink sink);

// Sends one message through the installed sink.
void show_message(std::string_view text, std::string_view title = {});

}  // namespace rt
