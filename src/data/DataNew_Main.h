// DataNew_Main: the loader. Game settings, the sixteen resource sections and
// the process-wide resource tables. Preparation follows in Runner_Prepare.
//
// [SECTION] RGameSettings   - the settings record (versions 800..820)
// [SECTION] RGameData       - everything loading fills
// [SECTION] Loader          - LoadSettings, LoadSections
// [SECTION] Writers         - the same layouts written, for the packer
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BM32_Bitmap.h"
#include "data/Background_Class.h"
#include "data/DataNew_Class.h"
#include "data/Extension_Class.h"
#include "data/Font_Class.h"
#include "data/Object_Class.h"
#include "data/Path_Class.h"
#include "data/Room_Class.h"
#include "data/Script_Class.h"
#include "data/Sound_Class.h"
#include "data/Sprite_Class.h"
#include "data/TimeLine_Class.h"
#include "data/Trigger_Class.h"

class CStream;

// -----------------------------------------------------------------------------
// [SECTION] RGameSettings
struct RGameSettings {
    static constexpr int kMinVersion = 800;
    // From this version on two more fields follow the flags.
    static constexpr int kCreateEventFirstVersion = 820;

    int32_t version = 820;
    bool opt_fullscreen = false;
    bool opt_interpolate = false;
    bool opt_noborder = false;
    bool opt_showcursor = true;
    int32_t opt_scaling = 100;
    bool opt_sizeable = false;
    bool opt_stayontop = false;
    int32_t opt_windowcolor = 0xFFFFFF;
    bool opt_changeresolution = false;
    int32_t opt_colordepth = 0;
    int32_t opt_resolution = 0;
    int32_t opt_frequency = 0;
    bool opt_nobuttons = false;
    int32_t opt_graphicsflags = 0;
    bool opt_noscreensaver = true;
    bool opt_keyF4 = true;
    bool opt_keyF1 = true;
    bool opt_keyEsc = true;
    bool opt_keyF5F6 = true;
    bool opt_keyF9 = true;
    bool opt_closeasesc = true;
    int32_t opt_priority = 0;
    bool opt_freezeonfocus = false;
    bool opt_showprogressbar = true;
    std::unique_ptr<TBitmap32> opt_barback;
    std::unique_ptr<TBitmap32> opt_barfront;
    std::unique_ptr<TBitmap32> opt_loadimage;
    bool opt_loadtransparent = false;
    int32_t opt_loadalpha = 255;
    bool opt_scalebar = true;
    bool opt_displayerrors = true;
    bool opt_logerrors = false;
    bool opt_abortonerror = false;
    int32_t opt_flags = 2;  // bit 0 uninitialised variables are 0, bit 1 argument count errors
    int32_t opt_reserved = 0;
    bool opt_createeventfirst = false;

    bool opt_uninitializedzero() const { return (opt_flags & 1) != 0; }
    bool opt_argumenterrors() const { return (opt_flags & 2) != 0; }

    // The content of the compressed block (without the version in front).
    void LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};

// -----------------------------------------------------------------------------
// [SECTION] RGameData
struct RGameData {
    RGameSettings settings;
    int32_t gameId = 0;
    std::array<uint8_t, 16> guid{};
    bool debugMode = false;  // from the container header: the game runs with the debug window

    std::vector<CExtensionPackage> extensions;
    CResourceTable<CTrigger> triggers;
    std::vector<std::pair<std::string, std::string>> constants;  // name, value text
    CResourceTable<CSound> sounds;
    CResourceTable<CSprite> sprites;
    CResourceTable<CBackground> backgrounds;
    CResourceTable<CPath> paths;
    CResourceTable<CScript> scripts;
    CResourceTable<CFont> fonts;
    CResourceTable<CTimeLine> timelines;
    CResourceTable<CObject> objects;
    CResourceTable<CRoom> rooms;
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    std::vector<std::unique_ptr<CDataFile>> datafiles;
    RGameInfo gameInfo;
    std::vector<std::string> libInitCode;
    std::vector<int32_t> roomOrder;
};

// The process-wide game: what LoadSettings and LoadSections fill. Inline: the
// per-instance stages look resources up through it.
inline RGameData& GameData() {
    static RGameData game;
    return game;
}

// -----------------------------------------------------------------------------
// [SECTION] Loader
// Reads Integer version (800 or more) then the settings' compressed block.
bool LoadSettings(CStream& s);
// Reads the header and the sixteen sections from the decoded scrambled block.
// A failing section shows "Error: Error in resource data." and gives false; a
// short read throws EStreamRead for start-up to report.
bool LoadSections(CStream& s);
// Exports the included files in index order (preparation); a file that cannot be
// exported is skipped. Always true.
bool ExportDataFiles();
// Deletes the included files marked for removal (at the end of the game).
void RemoveDataFiles();

// The same readers into any game data (tests, tools).
bool LoadSettings(CStream& s, RGameSettings& settings);
bool LoadSections(CStream& s, RGameData& game);

// `zandor-run --info`: the settings and, per kind, the count and the names.
void PrintGameInfo(std::ostream& out, const RGameData& game);
void PrintGameInfo(std::ostream& out);

// -----------------------------------------------------------------------------
// [SECTION] Writers
void SaveSettings(CStream& s, const RGameSettings& settings);
// `rng` drives the package contents' substitution seeds (see CStream::WriteStreamE).
void SaveSections(CStream& s, const RGameData& game, uint64_t& rng);
