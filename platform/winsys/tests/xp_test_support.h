#pragma once
// Test support: every test runs in a namespace of its own.

#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace xptest {

inline std::string uniqueNamespace() {
    static std::atomic<int> n{0};
    return std::string("xpt").append(std::to_string(getpid())).append("-").append(std::to_string(n++));
}

class Isolated : public ::testing::Test {
protected:
    void SetUp() override { ws::setNamespace(uniqueNamespace()); }
    void TearDown() override {
        ws::ShutdownWindows();
        ws::useRealClock();
        std::error_code ec;
        std::filesystem::remove_all(ws::runtimeFolder(), ec);
    }
};

} // namespace xptest
