#pragma once
// Test support: every test runs in a namespace of its own.

#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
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

// Sets (value) or unsets (nullptr) an environment variable for the scope.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvSetting() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace xptest
