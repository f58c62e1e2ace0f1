#include "gaugepack/core/tests/fakes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gaugepack/core/msys.h"
#include "gaugepack/core/sound_requests.h"

namespace gp::test {

bool FakeSim::calculator_precompile(const char*, const void** code, std::uint32_t* size) {
  if (!calculator_compiles) return false;
  static const char kCode[] = "compiled";
  *code = kCode;
  *size = sizeof kCode;
  return true;
}

void FakeSim::calculator_execute(const void* code, const char** text) {
  if (code != nullptr && std::memcmp(code, "compiled", 9) == 0) *text = calculator_text.c_str();
}

std::uint32_t FakeEnvironment::get(const char* name, char* buf, std::uint32_t size) {
  auto it = vars.find(name);
  if (it == vars.end()) return 0;
  const std::string& v = it->second;
  if (v.size() + 1 > size) return static_cast<std::uint32_t>(v.size() + 1);
  std::memcpy(buf, v.c_str(), v.size() + 1);
  return static_cast<std::uint32_t>(v.size());
}

int FakeProfiles::get_int(const char* section, const char* key, int def, const char* path) {
  char buf[64];
  if (get_string(section, key, "", buf, sizeof buf, path) == 0) return def;
  return std::atoi(buf);
}

std::uint32_t FakeProfiles::get_string(const char* section, const char* key, const char* def, char* buf,
                                       std::uint32_t size, const char* path) {
  std::string value = def;
  if (auto f = files.find(path); f != files.end()) {
    if (auto s = f->second.find(section); s != f->second.end()) {
      if (auto k = s->second.find(key); k != s->second.end()) value = k->second;
    }
  }
  const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buf, value.data(), n);
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

std::vector<std::string> FakeProfiles::keys(const char* section, const char* path) {
  std::vector<std::string> names;
  if (auto f = files.find(path); f != files.end())
    if (auto s = f->second.find(section); s != f->second.end())
      for (const auto& [key, value] : s->second) names.push_back(key);
  return names;
}

std::optional<std::string> FakeProfiles::value(const char* section, const char* key, const char* path) {
  if (auto f = files.find(path); f != files.end())
    if (auto s = f->second.find(section); s != f->second.end())
      if (auto k = s->second.find(key); k != s->second.end()) return k->second;
  return std::nullopt;
}

Rig::Rig() {
  state = AircraftState{};
  msys = MsysGlobals{};
  sound_requests = {};
  set_sim(&sim);
  set_environment(&env);
  set_profiles(&ini);
  set_windowing(&windows);
}

Rig::~Rig() {
  set_sim(nullptr);
  set_environment(nullptr);
  set_profiles(nullptr);
  set_windowing(nullptr);
  state = AircraftState{};
  msys = MsysGlobals{};
  sound_requests = {};
}

}  // namespace gp::test
