#pragma once
// Shared set-up of the host tests: a namespace of their own, the test
// module's environment log cleared, and a host over the test module.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"
#include "simhost/host.h"

namespace simhost::testing {

inline constexpr const char* kStandardPanel = R"(
[Window Titles]
Window00=Main Panel
Window01=Control Stand

[Window00]
ident=MAIN_PANEL
size=1024,768
gauge00=testgauges!TELM, 100,100,240
gauge01=testgauges!TSND, 0,0
gauge02=testgauges!TSYS, 0,0,10,10, 72-500
gauge03=testgauges!TREG, 0,0

[Window01]
ident=21
visible=0
gauge00=testgauges!TWIN, 0,0
)";

inline std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A namespace of each test's own: a test leaves nothing that the next
        // one in the same process could meet.
        static int serial = 0;
        ws::setNamespace("simhost-t" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        for (const char* v : {"TESTMOD_LOG", "TESTMOD_EARLY", "TESTMOD_T100", "TESTMOD_T55", "TESTMOD_SAVED", "TESTMOD_MOUSE",
                              "TESTMOD_ATC", "TESTMOD_RESOURCE", "TESTMOD_LOADS"})
            ::unsetenv(v);
    }

    void TearDown() override {
        // Everything of the test is closed by now: drop its namespace's
        // shared state so that runs leave nothing behind.
        ws::ShutdownWindows();
        std::error_code ec;
        std::filesystem::remove_all(ws::runtimeFolder(), ec);
    }

    std::unique_ptr<Host> make_host(const char* panel = kStandardPanel, bool trace = true) {
        HostOptions o;
        o.module = SIMHOST_TEST_MODULE;
        o.panel = parse_panel_config(panel);
        o.trace_services = trace;
        o.frame_ms = 50;
        return std::make_unique<Host>(std::move(o));
    }
};

}  // namespace simhost::testing
