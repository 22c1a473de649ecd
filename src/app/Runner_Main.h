// Runner_Main: from process start to shutdown.
//
// Command line, trace log, the runner's temporary folder, the start sequence
// (`RunGame`) and shutdown. The whole runner works on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Runner_Progress.h"
#include "core/Support_Trace.h"

// Exit statuses of zandor-run.
enum : int {
    kExitOk = 0,          // the game ended normally
    kExitLoadFailed = 1,  // loading or preparation failed
    kExitUsage = 2,       // the command line is wrong
    kExitFatal = 3,       // a fatal error ended the game
};

struct RRunnerOptions {
    bool headless = false;
    bool unthrottled = false;
    int64_t maxSteps = -1;  // -1: no limit
    std::string recordFile, replayFile;
    bool info = false;           // print the game's settings and resources, then stop
    bool listFunctions = false;  // print the built-in function table, then stop
    bool checkCode = false;      // compile the code blocks on standard input (Runner_Check), then stop
    std::string gameFile;        // "" reads the data appended to the executable
    std::vector<std::string> gameArgs;
};

// The options of this process (set once by RunnerMain).
extern RRunnerOptions g_RunnerOptions;

// Parses the arguments after the program name. Returns -1 when the runner should go
// on; otherwise the exit status, with `out` holding help text or an error message.
int ParseCommandLine(const std::vector<std::string>& args, RRunnerOptions& options, std::string& out);

// Creates the subfolder "qx_ttt_<n>" below the first base that works: the first line
// of `tempdirFile` when it exists, else "temp", "tmp", "TMPDIR", then /tmp and the
// current folder. Returns false (after the message) when every base fails.
bool CreateTempFolder(const std::string& tempdirFile);
// Removes the subfolder with everything in it; links inside are removed, never followed.
void RemoveTempFolder();

// The start sequence: open the game data, load, prepare and play. False when
// loading or preparation failed (the message has been shown).
bool RunGame();

// The whole process: arguments, trace, temporary folder, RunGame, shutdown.
int RunnerMain(int argc, char** argv);
