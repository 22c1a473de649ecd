/*
 * Keeps a table of sample rows between the game's sound resources and one audio device, which is
 * opened on first need, all inside a single function-local state. Resources reach the table
 * through Sound_Restore, which gives a sound's bytes to Snd_Add_Memory and then applies its stored
 * effects, volume and pan. Script-facing calls address rows by id, and Row turns out-of-range or
 * freed ids into null. Background and multimedia rows are tracked in two single slots, so starting
 * one stops the previous one. A failed open disables sound, and later calls then find no device or
 * no row and do nothing.
 */
#include "runtime/Sound_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "data/DataNew_Main.h"
#include "data/Sound_Class.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Dialog.h"

using platform::AudioDevice;
using platform::AudioSample;

namespace {

// One slot of the table; TakeRow reuses free slots (inuse false), so a row's id stays the same
// while others come and go.
struct RSoundSample {
    bool inuse = false;
    int32_t kind = SOUND_NORMAL;
    std::unique_ptr<AudioSample> sample;  // null for a multimedia row whose data was refused
};

// music and media hold -1 when no row of that kind was started since the open, or after its row
// was freed.
struct RSoundState {
    std::unique_ptr<AudioDevice> device;
    // Set only when the open fails and never cleared here, not even by Snd_Close, so Snd_Open does
    // not try again.
    bool disabled = false;
    std::vector<RSoundSample> samples;
    int music = -1;  // the background music row that plays last
    int media = -1;  // the multimedia row in the media player
    std::string search_directory;
    int64_t frame_carry = 0;  // headless: the rest of rate / room speed carried to the next step
};

RSoundState& State() {
    static RSoundState state;
    return state;
}

// Sound files read into memory are limited like the platform's own file reads.
constexpr uintmax_t kMaxSoundFileBytes = uintmax_t(512) << 20;

// Null for a negative id, an id past the table or a freed slot, so the per-row calls ignore stale
// ids.
RSoundSample* Row(int id) {
    RSoundState& s = State();
    if (id < 0 || size_t(id) >= s.samples.size() || !s.samples[size_t(id)].inuse) return nullptr;
    return &s.samples[size_t(id)];
}

// The sample of a row of kinds 0-2 (the mixer's kinds), or null.
AudioSample* MixerSample(int id) {
    RSoundSample* row = Row(id);
    return row && row->kind != SOUND_MULTIMEDIA ? row->sample.get() : nullptr;
}

// The sample of a 3D row, or null.
AudioSample* SpatialSample(int id) {
    RSoundSample* row = Row(id);
    return row && row->kind == SOUND_3D ? row->sample.get() : nullptr;
}

// Script reals as the device's floats; what is not a number counts as 0.
float Float(double x) {
    // Non-finite values become 0, and finite ones are clamped to ±3e38, just inside the float
    // range, before narrowing; for example 1e40 becomes 3e38.
    return std::isfinite(x) ? float(std::clamp(x, -3.0e38, 3.0e38)) : 0.0f;
}

// Returns the lowest free slot, else appends one; callers take references only after this call,
// because the append can move the vector's storage.
int TakeRow() {
    std::vector<RSoundSample>& rows = State().samples;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].inuse) return int(i);
    rows.emplace_back();
    return int(rows.size() - 1);
}

// An environment variable with a non-empty value names the soundfont; otherwise the configuration
// keeps its defaults.
platform::RAudioConfig DeviceConfig() {
    platform::RAudioConfig config;
    // Another General MIDI soundfont by setting.
    if (const char* font = std::getenv("ZANDOR_SOUNDFONT"); font && *font) config.soundfont = font;
    return config;
}

void SayOnce(const std::string& text) {
    std::fprintf(stderr, "zandor-run: %s\n", text.c_str());
}

// Passes effect parameters only to rows of kinds 0-2; multimedia rows and missing ids are ignored.
template <class P>
void SetEffect(int id, const P& params) {
    if (AudioSample* s = MixerSample(id)) s->SetEffect(params);
}

}  // namespace

//---- [SECTION] Device -------------------------------------------------------------------------------

bool Snd_Init(int sound_count) {
    // Opens only when there is at least one sound, and returns true even when the open fails, so
    // missing audio never stops preparation.
    if (sound_count > 0) Snd_Open();
    return true;
}

bool Snd_Open() {
    RSoundState& s = State();
    // An open device needs nothing more; a disabled run returns false at once without retrying.
    if (s.device) return true;
    if (s.disabled) return false;
    std::string error;
    // A headless run gets a loopback device that Snd_Step drives, instead of a real output.
    s.device = Platform_IsHeadless() ? AudioDevice::CreateLoopback(DeviceConfig(), error)
                                     : AudioDevice::CreateOutput(DeviceConfig(), error);
    if (!s.device) {
        s.disabled = true;
        SayOnce("No sound device detected. Sounds might not play. (" + error + ")");
        return false;
    }
    // A new device starts with an empty table, empty single slots, no frame remainder and full
    // listener gain.
    s.samples.clear();
    s.music = s.media = -1;
    s.frame_carry = 0;
    s.device->SetListenerGain(1.0f);
    return true;
}

void Snd_Close() {
    RSoundState& s = State();
    // Frees the rows before dropping the device they were made from, then marks every sound as
    // having no sample, so Sound_GetId rebuilds it (reopening the device) on its next use.
    Snd_Free_All();
    s.samples.clear();
    s.device.reset();
    for (int i = 0; i < GameData().sounds.Count(); ++i)
        if (CSound* sound = GameData().sounds.Get(i)) sound->s_soundid = -1;
}

bool Snd_Disabled() {
    return State().disabled;
}

AudioDevice* Snd_Device() {
    return State().device.get();
}

void Snd_Step(int room_speed) {
    RSoundState& s = State();
    if (!s.device || !s.device->IsLoopback()) return;
    // A room speed of 0 or less counts as 30.
    const int64_t speed = room_speed > 0 ? room_speed : 30;
    // The remainder carries over so no frame is lost: with a rate of 44100 and speed 40, the first
    // step renders 1102 frames and carries 20; the next has 44120 and renders 1103 with nothing
    // left.
    s.frame_carry += s.device->Rate();
    const int64_t frames = s.frame_carry / speed;
    s.frame_carry -= frames * speed;
    // The frames are mixed into no buffer, so they are dropped.
    s.device->Render(nullptr, int(frames));
}

//---- [SECTION] Samples ----------------------------------------------------------------------------------

int Snd_Add_Memory(const std::vector<uint8_t>& bytes, int kind, std::string& error) {
    // Cleared first, so -1 with an empty error means there is no device rather than refused data;
    // Sound_Restore relies on this.
    error.clear();
    if (!Snd_Open()) return -1;
    // Kinds outside 0-3 are treated as normal sounds, not refused.
    if (kind < SOUND_NORMAL || kind > SOUND_MULTIMEDIA) kind = SOUND_NORMAL;
    platform::RSampleOptions options;
    // 3D rows are spatial and multimedia rows stream; the other kinds use neither option.
    options.spatial = kind == SOUND_3D;
    options.stream = kind == SOUND_MULTIMEDIA;
    auto sample = State().device->CreateSample(bytes.data(), bytes.size(), options, error);
    // A refused multimedia sample still gets a row with a null sample, which play, stop and the
    // setters skip.
    if (!sample && kind != SOUND_MULTIMEDIA) return -1;
    // The row reference is taken only after TakeRow, since TakeRow may grow the table.
    const int id = TakeRow();
    RSoundSample& row = State().samples[size_t(id)];
    row.inuse = true;
    row.kind = kind;
    row.sample = std::move(sample);
    return id;
}

void Snd_Free(int id) {
    RSoundSample* row = Row(id);
    if (!row) return;
    RSoundState& s = State();
    // Clearing the slots stops a later play of that kind from stopping whatever row reuses this
    // id.
    if (s.music == id) s.music = -1;
    if (s.media == id) s.media = -1;
    *row = RSoundSample();
}

void Snd_Free_All() {
    for (size_t i = 0; i < State().samples.size(); ++i) Snd_Free(int(i));
}

bool Snd_Exists(int id) {
    return Row(id) != nullptr;
}

int Snd_Kind(int id) {
    const RSoundSample* row = Row(id);
    return row ? row->kind : -1;
}

void Snd_Play(int id, bool loop) {
    RSoundSample* row = Row(id);
    // A row without a sample (refused multimedia data) does nothing and leaves its single slot as
    // it was.
    if (!row || !row->sample) return;
    RSoundState& s = State();
    // Background music and multimedia sounds play one at a time: the new one replaces the one playing.
    int* single = row->kind == SOUND_BACKGROUND   ? &s.music
                  : row->kind == SOUND_MULTIMEDIA ? &s.media
                                                  : nullptr;
    // If the same id is already in the slot, it is stopped and then played again.
    if (single) {
        if (RSoundSample* playing = Row(*single); playing && playing->sample) playing->sample->Stop();
        *single = id;
    }
    row->sample->Play(loop);
}

void Snd_Stop(int id) {
    RSoundSample* row = Row(id);
    if (!row || !row->sample) return;
    // The media player stops only for the sound it plays.
    if (row->kind == SOUND_MULTIMEDIA && State().media != id) return;
    row->sample->Stop();
}

void Snd_Stop_All() {
    for (size_t i = 0; i < State().samples.size(); ++i) Snd_Stop(int(i));
}

bool Snd_Is_Playing(int id) {
    const RSoundSample* row = Row(id);
    if (!row || !row->sample) return false;
    // A multimedia row other than the media player's current one reports false without asking its
    // sample.
    if (row->kind == SOUND_MULTIMEDIA && State().media != id) return false;
    return row->sample->IsPlaying();
}

// Maps 0 ... 1 onto -9600 ... 0: 0.5 gives lround(4800) - 9600 = -4800; non-finite input counts as
// 0 and gives -9600.
int32_t Snd_VolumeMillibels(double value) {
    if (!std::isfinite(value)) value = 0;
    return int32_t(std::lround(std::clamp(value, -1.0e6, 1.0e6) * 9600)) - 9600;
}

// Maps 0 ... 1 onto -10000 ... 1000: 0.5 gives 5500 - 10000 = -4500, and 2 gives 12000, which is
// clamped to 1000; non-finite input counts as 0 and gives -10000.
int32_t Snd_GlobalVolumeMillibels(double value) {
    if (!std::isfinite(value)) value = 0;
    const double mb = std::round(std::clamp(value, -1.0e6, 1.0e6) * 11000 - 10000);
    return int32_t(std::clamp(mb, -10000.0, 1000.0));
}

// Negative durations become 0, which means an immediate change; multimedia rows are left alone.
void Snd_Volume(int id, int duration_ms, double value) {
    if (AudioSample* s = MixerSample(id))
        s->SetVolume(platform::GainFromMillibels(Snd_VolumeMillibels(value)), std::max(0, duration_ms));
}

void Snd_Pan(int id, double value) {
    if (AudioSample* s = MixerSample(id)) s->SetPan(Float(std::clamp(value, -1.0, 1.0)));
}

void Snd_Effects(int id, int bits) {
    // Bits outside the platform's known effects are masked off, so unknown bits are ignored.
    if (AudioSample* s = MixerSample(id)) s->SetEffects(unsigned(bits) & platform::kAllAudioEffects);
}

void Snd_Global_Volume(double value) {
    // Opens the device on demand; while sound is disabled the call does nothing.
    if (Snd_Open())
        State().device->SetListenerGain(platform::GainFromMillibels(Snd_GlobalVolumeMillibels(value)));
}

void Snd_Tempo(double factor) {
    // Non-finite factors mean 1; the clamped factor passes through float, so the device gets
    // exactly what a float holds.
    if (!std::isfinite(factor)) factor = 1;
    if (Snd_Open()) State().device->SetTempo(double(float(std::clamp(factor, 0.01, 100.0))));
}

void Snd_Search_Directory(const std::string& dir) {
    State().search_directory = dir;
}

const std::string& Snd_SearchDirectory() {
    return State().search_directory;
}

void Snd_Chorus(int id, double wetdry, double depth, double feedback, double frequency, int wave,
                double delay, int phase) {
    // The real parameters go through Float; the wave and phase selectors pass unchanged.
    SetEffect(id, platform::RChorusParams{Float(wetdry), Float(depth), Float(feedback), Float(frequency),
                                          wave, Float(delay), phase});
}

void Snd_Flanger(int id, double wetdry, double depth, double feedback, double frequency, int wave,
                 double delay, int phase) {
    SetEffect(id, platform::RFlangerParams{Float(wetdry), Float(depth), Float(feedback), Float(frequency),
                                           wave, Float(delay), phase});
}

void Snd_Echo(int id, double wetdry, double feedback, double leftdelay, double rightdelay, int pandelay) {
    SetEffect(id, platform::REchoParams{Float(wetdry), Float(feedback), Float(leftdelay), Float(rightdelay),
                                        pandelay});
}

void Snd_Gargle(int id, int rate, int wave) {
    SetEffect(id, platform::RGargleParams{rate, wave});
}

void Snd_Reverb(int id, double gain, double mix, double time, double ratio) {
    SetEffect(id, platform::RReverbParams{Float(gain), Float(mix), Float(time), Float(ratio)});
}

void Snd_Compressor(int id, double gain, double attack, double release, double threshold, double ratio,
                    double delay) {
    SetEffect(id, platform::RCompressorParams{Float(gain), Float(attack), Float(release), Float(threshold),
                                              Float(ratio), Float(delay)});
}

void Snd_Equalizer(int id, double center, double bandwidth, double gain) {
    SetEffect(id, platform::REqualizerParams{Float(center), Float(bandwidth), Float(gain)});
}

void Snd_3D_Position(int id, double x, double y, double z) {
    // Only kind 2 rows take 3D placement; calls on any other row do nothing.
    if (AudioSample* s = SpatialSample(id)) s->SetPosition(Float(x), Float(y), Float(z));
}

void Snd_3D_Velocity(int id, double x, double y, double z) {
    if (AudioSample* s = SpatialSample(id)) s->SetVelocity(Float(x), Float(y), Float(z));
}

void Snd_3D_Distance(int id, double mindist, double maxdist) {
    if (AudioSample* s = SpatialSample(id)) s->SetDistances(Float(mindist), Float(maxdist));
}

void Snd_3D_Cone(int id, double x, double y, double z, int anglein, int angleout, int voloutside) {
    // The angles are clamped to 0 ... 360, and the outside level to -10000 ... 0 hundredths of a
    // decibel, before it becomes a gain.
    if (AudioSample* s = SpatialSample(id))
        s->SetCone(Float(x), Float(y), Float(z), float(std::clamp(anglein, 0, 360)),
                   float(std::clamp(angleout, 0, 360)),
                   platform::GainFromMillibels(std::clamp(voloutside, -10000, 0)));
}

//---- [SECTION] Resources --------------------------------------------------------------------------------

bool Sound_LoadFromFile(CSound& sound, const std::string& fname, int kind, bool preload) {
    namespace fs = std::filesystem;
    // Clears first, so a failed load leaves the sound empty with its sample freed.
    Sound_Clear(sound);
    std::error_code ec;
    // File-system errors come back through ec rather than as exceptions.
    if (!fs::is_regular_file(fname, ec)) return false;
    const uintmax_t size = fs::file_size(fname, ec);
    // Files over 512 MiB are refused, as is a size that could not be read.
    if (ec || size > kMaxSoundFileBytes) return false;
    std::ifstream in(fname, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read returns false and leaves the sound cleared.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
    // std::filesystem keeps the leading dot in the extension.
    sound.s_extension = fs::path(fname).extension().string();
    sound.s_origname = fname;
    sound.s_sound = std::move(bytes);
    sound.s_kind = kind;
    sound.s_preload = preload;
    Sound_Prepare(sound);
    return true;
}

void Sound_Prepare(CSound& sound) {
    // Sounds that are not preloaded get their sample later, through Sound_GetId.
    if (sound.s_preload) Sound_Restore(sound);
}

void Sound_Restore(CSound& sound) {
    // A sound whose row is still live keeps it; otherwise its stale id is dropped.
    if (Snd_Exists(sound.s_soundid)) return;  // one sample per sound
    sound.s_soundid = -1;
    // A negative kind or no bytes leaves the sound with id -1 and no sample.
    if (sound.s_kind < 0 || sound.s_sound.empty()) return;
    std::string error;
    int id = Snd_Add_Memory(sound.s_sound, sound.s_kind, error);
    // A non-empty error means the decoders refused the data, not that the device is missing. The
    // kind change stays on the sound, so later restores go straight to multimedia.
    if (id < 0 && !error.empty()) {  // what the mixer cannot load goes to the media player
        sound.s_kind = SOUND_MULTIMEDIA;
        id = Snd_Add_Memory(sound.s_sound, sound.s_kind, error);
    }
    // Reports the last attempt's error; a multimedia row that accepted the data after the fallback
    // leaves it empty, so nothing is printed.
    if (!error.empty()) {
        const std::string name =
            sound.s_origname.empty() ? std::string("a sound") : "\"" + sound.s_origname + "\"";
        SayOnce("cannot play " + name + ": " + error);
    }
    sound.s_soundid = id;
    // Only a missing device gets here with -1, since the multimedia fallback always gets a row
    // when the device is open.
    if (id < 0) return;
    // Effects, volume and pan go through the mixer setters, which skip multimedia rows; volume
    // takes effect at once (duration 0).
    if (sound.s_effects > 0) Snd_Effects(id, sound.s_effects);
    Snd_Volume(id, 0, sound.s_volume);
    Snd_Pan(id, sound.s_pan);
}

void Sound_Discard(CSound& sound) {
    // Snd_Free ignores -1 and freed ids, so discarding twice does nothing more.
    Snd_Free(sound.s_soundid);
    sound.s_soundid = -1;
}

int Sound_GetId(CSound& sound) {
    // Lazy creation: a sound that was not preloaded, or whose sample was freed or lost in
    // Snd_Close, is restored here.
    if (!Snd_Exists(sound.s_soundid)) Sound_Restore(sound);
    return sound.s_soundid;
}

void Sound_Clear(CSound& sound) {
    Sound_Discard(sound);
    sound.Clear();
}

bool PrepareSounds() {
    // Counts the existing sounds so a game without any never opens the device, then prepares each
    // sound, which gives preloaded ones their samples.
    CResourceTable<CSound>& sounds = GameData().sounds;
    int count = 0;
    for (int i = 0; i < sounds.Count(); ++i) count += sounds.Exists(i) ? 1 : 0;
    Snd_Init(count);
    for (int i = 0; i < sounds.Count(); ++i)
        if (CSound* sound = sounds.Get(i)) Sound_Prepare(*sound);
    // Always true: sound problems never stop preparation.
    return true;
}
