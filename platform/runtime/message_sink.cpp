/*
 * Passes a message to one process-wide sink or, when that is empty, to stderr; the mutex guards
 * the stored sink, not the delivery.
 */
#include "platform/runtime/message_sink.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace rt {
namespace {

std::mutex sink_mutex;

MessageSink& installed_sink() {
    static MessageSink sink;
    return sink;
}

void write_to_stderr(std::string_view text, std::string_view title) {
    std::string line;
    if (!title.empty()) {
        line.append(title);
        line.append(": ");
    }
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

MessageSink set_message_sink(MessageSink sink) {
    std::lock_guard lock(sink_mutex);
    return std::exchange(installed_sink(), std::move(sink));
}

void show_message(std::string_view text, std::string_view title) {
    MessageSink sink;
    {
        // The copy is made under the lock and called after its release, so a sink may itself call
        // show_message or set_message_sink without deadlocking.
        std::lock_guard lock(sink_mutex);
        sink = installed_sink();
    }
    if (sink) sink(text, title);
    else write_to_stderr(text, title);
}

}  // namespace rt
