// Sound_Main: the game's sounds at run time: the sample table between the sound resources and the
// audio device, the sound kinds, preloading, and what the sound functions do.
//
// [SECTION] Device       - opening (on first use), the headless step, closing
// [SECTION] Samples      - the sample table: rows made from sound bytes, played, stopped, shaped
// [SECTION] Resources    - CSound at run time: load from a file, restore, discard, the sample id
//
// Kinds: 0 normal sounds overlap themselves; 1 background music, one piece at a time (starting one stops
// the one playing); 2 3D sounds, placed in space instead of panned; 3 multimedia files, played one at a
// time like background music but through the media player: any sound of kind 3 stops the multimedia
// sound playing. All kinds decode through the same decoders (Platform_AudioDecode); kind 3 always
// streams.
//
// The device: a normal run opens the default output; a headless run (Platform_IsHeadless) a loopback
// device that mixes only when asked, one step's worth of frames after each step (Snd_Step), so sounds
// start and end in game time and a replay hears the same. When no device opens, sound is disabled for the
// rest of the run, said once on standard error; every operation then does nothing.
//
// Errors of sound data (unknown format, damaged file) are said once per sound on standard error and the
// sound stays silent; the game goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSound;

namespace platform {
class AudioDevice;
}

enum ESoundKind : int32_t {
    SOUND_NORMAL = 0,
    SOUND_BACKGROUND = 1,
    SOUND_3D = 2,
    SOUND_MULTIMEDIA = 3,
};

//---- [SECTION] Device -------------------------------------------------------------------------------

// Remembers the number of sounds; opens the device now when there is any. False never: a missing device
// only disables sound.
bool Snd_Init(int sound_count);
// Opens the device when it is not open and sound is not disabled; true when it is open afterwards.
bool Snd_Open();
// Frees every sample and closes the device; the sounds lose their sample ids. Sound can be opened again.
void Snd_Close();
bool Snd_Disabled();
// The open device (null when closed or disabled); tests render the loopback device through it.
platform::AudioDevice* Snd_Device();
// After a game step at `room_speed` steps per second: the loopback device mixes that step's frames
// (dropped). Nothing on the output device, which mixes in real time.
void Snd_Step(int room_speed);

//---- [SECTION] Samples ----------------------------------------------------------------------------------

// A new sample from a sound file's bytes, of `kind`; its id, or -1 when sound is disabled or the kind is
// unknown. Kinds 0-2 give -1 when the decoders refuse the data (`error` says why); kind 3 always gets a
// row, which stays silent when its data is refused (as a media player that cannot open a file).
int Snd_Add_Memory(const std::vector<uint8_t>& bytes, int kind, std::string& error);
void Snd_Free(int id);
void Snd_Free_All();
bool Snd_Exists(int id);
int Snd_Kind(int id);

void Snd_Play(int id, bool loop);
void Snd_Stop(int id);
void Snd_Stop_All();
bool Snd_Is_Playing(int id);
// `value` 0 ... 1 on the game's scale: round(value * 9600) - 9600 hundredths of a decibel, reached over
// `duration_ms`.
void Snd_Volume(int id, int duration_ms, double value);
// -1 left ... 1 right.
void Snd_Pan(int id, double value);
// The effect bits (1 chorus, 2 echo, 4 flanger, 8 gargle, 16 reverb, 32 compressor, 64 equalizer,
// 128 distortion, 256 environmental reverb); 0 removes all.
void Snd_Effects(int id, int bits);
// round(value * 11000 - 10000) hundredths of a decibel, within -10000 ... 1000.
void Snd_Global_Volume(double value);
// The music tempo, limited to 0.01 ... 100.
void Snd_Tempo(double factor);
void Snd_Search_Directory(const std::string& dir);
const std::string& Snd_SearchDirectory();

// The hundredths of a decibel behind Snd_Volume and Snd_Global_Volume.
int32_t Snd_VolumeMillibels(double value);
int32_t Snd_GlobalVolumeMillibels(double value);

// The effect and 3D parameters of a sample (kinds 0-2; 3D ones only for kind 2). A sample without that
// effect selected, or of another kind, is left unchanged.
void Snd_Chorus(int id, double wetdry, double depth, double feedback, double frequency, int wave,
                double delay, int phase);
void Snd_Flanger(int id, double wetdry, double depth, double feedback, double frequency, int wave,
                 double delay, int phase);
void Snd_Echo(int id, double wetdry, double feedback, double leftdelay, double rightdelay, int pandelay);
void Snd_Gargle(int id, int rate, int wave);
void Snd_Reverb(int id, double gain, double mix, double time, double ratio);
void Snd_Compressor(int id, double gain, double attack, double release, double threshold, double ratio,
                    double delay);
void Snd_Equalizer(int id, double center, double bandwidth, double gain);
void Snd_3D_Position(int id, double x, double y, double z);
void Snd_3D_Velocity(int id, double x, double y, double z);
void Snd_3D_Distance(int id, double mindist, double maxdist);
// Cone direction, inside and outside angles in degrees, the level outside in hundredths of a decibel.
void Snd_3D_Cone(int id, double x, double y, double z, int anglein, int angleout, int voloutside);

//---- [SECTION] Resources --------------------------------------------------------------------------------

// Reads a sound file into `sound` (cleared first, its sample freed); false when the file is missing or
// unreadable. Prepares it: preloaded sounds get their sample at once.
bool Sound_LoadFromFile(CSound& sound, const std::string& fname, int kind, bool preload);
// A preloaded sound's sample now; the others wait for their first use.
void Sound_Prepare(CSound& sound);
// Makes the sample (when there is none) and gives it the sound's stored effects, volume and pan.
void Sound_Restore(CSound& sound);
// Frees the sample; the bytes stay, so a later Restore works.
void Sound_Discard(CSound& sound);
// The sample id, restoring the sound first when it has none; -1 when it cannot have one.
int Sound_GetId(CSound& sound);
// Frees the sample and clears the sound.
void Sound_Clear(CSound& sound);

// "Preparing sounds": opens the device for a game with sounds and prepares every sound.
bool PrepareSounds();
