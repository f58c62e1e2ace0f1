#pragma once
// The sound player: one sound object per request slot, loaded at the MSND
// post-install from the module's wave resources and the simulator's sound
// files, played on every post-update as the request counters ask and the
// slots' gates allow, released at the pre-kill.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gaugepack/core/host.h"
#include "gaugepack/core/sound_requests.h"
#include "platform/sound/sound.h"

namespace gp {

inline constexpr int kSoundSlotCount = static_cast<int>(kSoundSlots);
// No sound of the cockpit comes near this size (a minute and a half of
// CD-quality stereo): a larger file is refused unread.
inline constexpr std::uint64_t kWaveFileLimit = std::uint64_t{16} << 20;

// What lets a slot sound.
enum class SoundGate : std::uint8_t {
  cockpit,         // opt_cockpit_sounds alone
  cockpit_power,   // opt_cockpit_sounds and DC ESS
  gpws_power,      // opt_gpws and DC ESS
  tcas_power,      // opt_tcas and DC ESS
  callouts_power,  // opt_altitude_callouts and DC ESS
};

// What the player does with the counter after the frame.
enum class AfterFrame : std::uint8_t {
  minus_one,  // played once (if allowed), then lowered by 1
  looped,     // played looping while non-zero, stopped at 0; never lowered
  clear,      // played once (if allowed), then set to 0
};

enum class SoundSource : std::uint8_t { resource, file, callout };

struct SoundSlotInfo {
  const char* name;        // the label of the slot's buffers
  SoundSource source;
  int resource_id;         // resource: the WAVE resource id
  const char* path;        // file: the path under the simulator folder; callout: the name after the prefix
  const char* box_name;    // resource and file: the name the failure box shows
  std::uint32_t cap;       // 0: not capped
  SoundGate gate;
  AfterFrame after;
  bool air_only;           // also needs simulator variable 60 to read exactly 0.0
};

extern const SoundSlotInfo kSoundTable[kSoundSlotCount];

// One loaded sound: its own copy of the wave, and its buffers.
struct SoundObject {
  snd::WaveFormat format;
  std::vector<std::byte> data;
  std::uint32_t buffer_count = 1;
  std::uint32_t current = 0;
  std::vector<std::unique_ptr<snd::Buffer>> buffers;
};

// A wave by resource id (> 0) or by file path (resource_id 0).
struct WaveName {
  int resource_id = 0;
  std::string path;
  std::string label;  // given to the buffers
};

// Where waves are looked up.  Empty folders mean the module's own resource
// folder (found from the module's file) and the current folder.
struct SoundFolders {
  std::filesystem::path resources;
  std::filesystem::path simulator;
};
void set_sound_folders(SoundFolders folders);

void sound_init(WindowHandle main_window, std::uintptr_t module_instance);
void sound_load_callouts(std::uintptr_t module_instance);
void sound_cap_requests();
void sound_player_step();
void sound_release();

// The callout file path of a slot from 24 to 36 for an accent option.
std::string callout_path(int slot, std::int32_t accent);

// Sound objects.
std::unique_ptr<SoundObject> sound_object_create(snd::Device& device, const WaveName& name, int buffer_count,
                                                 std::uintptr_t module_instance);
bool sound_object_play(SoundObject* object, bool looping);
void sound_object_stop(SoundObject* object);
bool sound_object_is_playing(const SoundObject* object);
void sound_object_destroy(std::unique_ptr<SoundObject>& object);

// The RIFF reader the loader uses: format and sample data of a wave image.
bool wave_parse(std::span<const std::byte> image, snd::WaveFormat& format, std::span<const std::byte>& data);

// Inspection: the loaded object of a slot (null when empty), and the device.
SoundObject* sound_slot(int slot);
snd::Device* sound_device();

}  // namespace gp
