// Runner_Main: from process start to shutdown.
//
// [SECTION] Command line
// [SECTION] Temporary folder
// [SECTION] Start sequence (RunGame)
// [SECTION] Process
#include "app/Runner_Main.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Runner_Check.h"
#include "bind/Function_Code.h"
#include "bind/Function_Register.h"
#include "core/Function_Secure.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "data/Runner_Container.h"
#include "library/Function_Registry.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_System.h"
#include "runtime/Debug_Main.h"
#include "runtime/Debug_Window.h"
#include "runtime/Dialog_Error.h"
#include "runtime/Graphics_Init.h"
#include "runtime/IO_Main.h"
#include "runtime/Multiplayer_Main.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Main.h"
#include "runtime/Runner_Prepare.h"
#include "runtime/Sound_Main.h"
#include "script/Code_Error.h"
#include "script/Constant_Main.h"
#include "script/Support_DLL.h"
#include "script/Variable_Main.h"

namespace fs = std::filesystem;

RRunnerOptions g_RunnerOptions;

// ---------------------------------------------------------------------------
// [SECTION] Command line
// ---------------------------------------------------------------------------

static const char kUsage[] =
    "usage: zandor-run [options] [GAMEFILE] [game arguments...]\n"
    "\n"
    "Plays a game. Without GAMEFILE the game data appended to this program is played.\n"
    "Options come before GAMEFILE; everything after it belongs to the game.\n"
    "\n"
    "  --headless        no window and no audio device; drawing happens offscreen,\n"
    "                    dialogs print to standard error and take their default answer\n"
    "  --unthrottled     run steps back to back, without the room-speed wait\n"
    "  --max-steps N     end the game after N steps\n"
    "  --record FILE     write the input of every step (and the random seeds) to FILE\n"
    "  --replay FILE     play the game with the input recorded in FILE instead of\n"
    "                    the devices (see docs/replay-format.md)\n"
    "  --info            print the game's settings and resources, then stop\n"
    "  --list-functions  print the built-in function table (name, argument count), then stop\n"
    "  --check-code      compile the code blocks read from standard input (the packer's check)\n"
    "  --PBTrace         write a trace of start-up to Trace.log next to the program\n"
    "  --help            show this text\n"
    "\n"
    "Exit status: 0 normal end, 1 loading or preparation failed, 2 wrong command line,\n"
    "3 a fatal error ended the game.\n";

int ParseCommandLine(const std::vector<std::string>& args, RRunnerOptions& o, std::string& out) {
    auto fail = [&](const std::string& msg) {
        out = "zandor-run: " + msg + "\nTry 'zandor-run --help'.\n";
        return kExitUsage;
    };
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--help" || a == "-h") {
            out = kUsage;
            return kExitOk;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--unthrottled") {
            o.unthrottled = true;
        } else if (a == "--info") {
            o.info = true;
        } else if (a == "--list-functions") {
            o.listFunctions = true;
        } else if (a == "--check-code") {
            o.checkCode = true;
        } else if (a == "--PBTrace") {
            // read by TraceSwitch
        } else if (a == "--max-steps") {
            std::string n;
            if (!value(n)) return fail("--max-steps needs a number");
            char* end = nullptr;
            long long v = std::strtoll(n.c_str(), &end, 10);
            if (n.empty() || *end != '\0' || v < 0)
                return fail("--max-steps needs a whole number >= 0, not '" + n + "'");
            o.maxSteps = v;
        } else if (a == "--record" || a == "--replay") {
            std::string& into = a == "--record" ? o.recordFile : o.replayFile;
            if (!value(into) || into.empty()) return fail(a + " needs a file name");
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option '" + a + "'");
        } else {
            break;
        }
    }
    if (!o.recordFile.empty() && !o.replayFile.empty())
        return fail("--record and --replay exclude each other");
    if (i < args.size()) {
        o.gameFile = args[i++];
        o.gameArgs.assign(args.begin() + std::ptrdiff_t(i), args.end());
    }
    return -1;
}

// ---------------------------------------------------------------------------
// [SECTION] Temporary folder
// ---------------------------------------------------------------------------

static std::string EnvBase(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v || std::string(v).size() > 256) return {};
    return v;
}

// Draws numbers until a name is free; mkdir itself is the existence test, so a
// folder made by someone else between test and creation is never taken over.
static bool CreateUnder(const std::string& base, std::mt19937& rng) {
    std::error_code ec;
    fs::path root = base.empty() ? fs::path("/") : fs::path(base);
    fs::create_directories(root, ec);
    std::uniform_int_distribution<int> number(0, 99999);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string path = (root / ("qx_ttt_" + std::to_string(number(rng)))).string();
        switch (Platform_MakePrivateDirectory(path)) {
            case EMakeDir::Created:
                SetTempFolder(path);
                return true;
            case EMakeDir::Exists:
                continue;
            case EMakeDir::Failed:
                return false;
        }
    }
    return false;
}

bool CreateTempFolder(const std::string& tempdirFile) {
    std::vector<std::string> bases;
    if (std::ifstream f(tempdirFile); f) {
        std::string line;
        std::getline(f, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bases.push_back(line);
    } else if (auto t = EnvBase("temp"); !t.empty()) {
        bases.push_back(t);
    } else if (auto t2 = EnvBase("tmp"); !t2.empty()) {
        bases.push_back(t2);
    } else if (auto t3 = EnvBase("TMPDIR"); !t3.empty()) {
        bases.push_back(t3);
    }
    bases.push_back("/tmp");
    std::error_code ec;
    bases.push_back(fs::current_path(ec).string());

    std::mt19937 rng(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (const auto& base : bases)
        if (CreateUnder(base, rng)) return true;
    ShowMessage("Failed to create temp dir. This can cause serious problems with sounds, etc.");
    return false;
}

void RemoveTempFolder() {
    if (TempFolder().empty()) return;
    std::error_code ec;
    fs::remove_all(TempFolder(), ec);  // removes links themselves, never what they point to
    SetTempFolder("");
}

// ---------------------------------------------------------------------------
// [SECTION] Start sequence
// ---------------------------------------------------------------------------

static std::string g_title = "zandor-run";
static bool g_gameEndedByFatal = false;
static bool g_noGame = false;  // started without a game file and without appended data

// Messages go to a message box titled after the game (and to standard error).
static void InstallMessageBox() {
    SetMessageHandler([](const std::string& text) { Platform_ShowMessage(g_title, text); });
}

// The support library's stored name becomes a file in the temporary folder: only
// a plain file name is accepted, never a path.
static void WriteSupportLibrary(const std::string& name, const CStream& bytes) {
    if (TempFolder().empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        Trace("Support library not written: unusable name \"" + name + "\"");
        return;
    }
    bytes.SaveToFile((fs::path(TempFolder()) / name).string());
}

// What a file without game data gets: the runner itself started without a game
// is told how to start one; any other file is named as not being a game.
static std::string NoGameMessage(const std::string& gameFile) {
    if (gameFile.empty())
        return "zandor-run: no game to play. Start it with a game file (made with zandor-pack):\n"
               "  zandor-run GAMEFILE    (zandor-run --help lists the options)";
    return std::string(ContainerMessage(EContainerResult::NotValid)) + "\n" + gameFile +
           " holds no game data; game files are made with zandor-pack.";
}

static bool OpenAndLoad(CStream& file) {
    RContainerHeader header;
    EContainerResult r = OpenContainer(file, header);
    if (r == EContainerResult::NotValid) {
        g_noGame = g_RunnerOptions.gameFile.empty();
        ShowMessage(NoGameMessage(g_RunnerOptions.gameFile));
        return false;
    }
    if (r != EContainerResult::Ok) {
        ShowMessage(ContainerMessage(r));
        return false;
    }
    GameData().debugMode = header.debug;
    SetDebugMessageRoutine(header.debug ? Debug_AddMessage : nullptr);
    WorldHooks().afterStep = header.debug ? Debug_AfterStep : nullptr;
    if (!LoadSettings(file)) return false;
    Progress(1, "Reading data");
    std::string libName;
    CStream lib;
    ReadSupportLibrary(file, libName, lib);
    WriteSupportLibrary(libName, lib);
    // Our renderer needs no separate 3D utility library: binding it always succeeds.
    auto sections = file.ReadStreamE();
    return LoadSections(*sections);
}

// The input devices, or the recording to write or replay (--record, --replay).
static bool OpenInputSession() {
    const RRunnerOptions& o = g_RunnerOptions;
    RIOSession input;
    input.devices = !o.headless;
    input.mode = !o.replayFile.empty()   ? EIOMode::Replay
                 : !o.recordFile.empty() ? EIOMode::Record
                                         : EIOMode::Live;
    input.file = input.mode == EIOMode::Replay ? o.replayFile : o.recordFile;
    std::string why;
    if (IO_Open(input, why)) return true;
    ShowMessage("zandor-run: " + why);
    return false;
}

bool RunGame() {
    const std::string path =
        g_RunnerOptions.gameFile.empty() ? Platform_ExecutablePath() : g_RunnerOptions.gameFile;
    g_title = fs::path(path).stem().string();
    SetExternalGameFolder(fs::path(path).parent_path().string());
    // A recording is checked before anything is loaded: a bad one stops at once.
    if (!g_RunnerOptions.info && !OpenInputSession()) return false;
    // Secure mode is the player's preference, fixed before any game code runs.
    SetFileSecureMode(ReadSecurePreference());
    CStream file;
    if (path.empty() || !file.LoadFromFile(path)) {
        ShowMessage("Error: Cannot read the game file.");
        return false;
    }
    Progress(0, "Loading");
    try {
        if (!OpenAndLoad(file)) return false;
    } catch (const std::exception&) {  // a short read, or sizes no memory can hold
        ShowMessage("Failed to load the game data. File seems corrupted.");
        return false;
    }
    if (g_RunnerOptions.info) {  // only reads: nothing is exported or compiled
        PrintGameInfo(std::cout);
        return true;
    }
    if (!Prepare()) return false;
    RunState().throttled = !g_RunnerOptions.unthrottled;
    RunState().maxSteps = g_RunnerOptions.maxSteps;
    InstallRoomDrawing();
    IO_Start();
    g_gameEndedByFatal = !PlayGame();
    // Debug mode: a paused game shows the debug window until it runs again or ends.
    while (GameData().debugMode && RunState().running && RunState().paused) {
        Debug_WhilePaused();
        if (RunState().running)
            g_gameEndedByFatal = !PlayGame();
        else
            EndGame();
    }
    MultiplayerShutdown();  // the other players learn at once that this one left
    IO_Stop();
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Process
// ---------------------------------------------------------------------------

// The one catch point for what nothing below expected: the game ends with the
// system's report, as after a fatal error.
static bool RunGuarded(bool& unexpected) {
    try {
        return RunGame();
    } catch (const std::exception& e) {
        Trace(std::string("Unexpected error: ") + e.what());
    } catch (...) {
        Trace("Unexpected error");
    }
    unexpected = true;
    ShowMessage("Unexpected error occured when running the game.");
    return true;
}

// Every unit enters its built-in functions, variables and constants into the
// tables before any game code is compiled.
static void RegisterUnits() {
    RegisterBuiltinVariables();
    RegisterAllFunctions();
    RegisterBuiltinConstants();
}

int RunnerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string text;
    int status = ParseCommandLine(args, g_RunnerOptions, text);
    if (status >= 0) {
        (status == kExitOk ? std::cout : std::cerr) << text;
        return status;
    }
    Platform_SetHeadless(g_RunnerOptions.headless);
    InstallMessageBox();
    ErrorHooks().showErrorForm = Dialog_ShowErrorForm;
    ErrorHooks().trace = Trace;
    ErrorHooks().clearInput = io_clear;  // a key held through the message is not seen as still down
    if (g_RunnerOptions.listFunctions) {
        RegisterUnits();
        PrintFunctionTable(std::cout);
        return kExitOk;
    }
    if (g_RunnerOptions.checkCode) {
        RegisterUnits();
        const int checked = CheckCode(std::cin, std::cout);
        return checked == 0 ? kExitOk : checked == 1 ? kExitLoadFailed : kExitUsage;
    }

    const fs::path exeDir = fs::path(Platform_ExecutablePath()).parent_path();
    SetTrace(TraceSwitch(std::getenv("PBLOG_TRACE"), args), (exeDir / "Trace.log").string());
    Trace("               Zandor Runner v8.1.141.11549");
    Trace(std::string(86, '*'));

    if (!g_RunnerOptions.gameFile.empty()) {
        std::error_code ec;
        if (fs::is_directory(g_RunnerOptions.gameFile, ec)) {
            ShowMessage("zandor-run: " + g_RunnerOptions.gameFile +
                        " is a folder, not a game file. A project folder is packed first:\n"
                        "  zandor-pack " +
                        g_RunnerOptions.gameFile + " -o game.zgd && zandor-run game.zgd");
            return kExitLoadFailed;
        }
        if (!fs::is_regular_file(g_RunnerOptions.gameFile, ec)) {
            std::cerr << "zandor-run: " << g_RunnerOptions.gameFile << ": no such file\n";
            ShowMessage("Error: Cannot read the game file.");
            return kExitLoadFailed;
        }
        if (fs::file_size(g_RunnerOptions.gameFile, ec) == 0) {
            std::cerr << "zandor-run: " << g_RunnerOptions.gameFile << ": the file is empty\n";
            ShowMessage(NoGameMessage(g_RunnerOptions.gameFile));
            return kExitLoadFailed;
        }
    }

    CreateTempFolder((exeDir / "tempdir.txt").string());
    RegisterUnits();
    // A headless run shows no loading window, unless a test stands in for one.
    if (!g_RunnerOptions.info && (!g_RunnerOptions.headless || Load_Window_Factory_Installed()))
        Install_Load_Window();
    bool unexpected = false;
    bool ok = RunGuarded(unexpected);
    FreeAllExternals();
    HideLoadForm();
    RemoveDataFiles();  // the included files this run exported and marked for removal
    Snd_Close();
    Free_Graphics();
    RemoveTempFolder();
    if (!ok) return g_noGame ? kExitUsage : kExitLoadFailed;
    return g_gameEndedByFatal || unexpected ? kExitFatal : kExitOk;
}
