// zandor-pack PROJECT_DIR -o OUT [--exe] [--seed N]
// zandor-pack --unpack GAME -o DIR
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "Pack_Unpack.h"
#include "Pack_Write.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"

namespace fs = std::filesystem;

namespace {
// Prints the reason and both usage forms to standard error; exit status 2 marks a bad command
// line, apart from the 1 that main returns when reading, packing or writing fails.
int Usage(const std::string& why) {
    std::cerr << "zandor-pack: " << why << "\n"
              << "usage: zandor-pack PROJECT_DIR -o OUT [--exe] [--seed N]\n"
              << "       zandor-pack --unpack GAME -o DIR\n";
    return 2;
}
// On a terminal a large project shows how far packing got, on one line that is
// rewritten; piped output stays free of it.
void ShowProgressOnTerminal() {
    if (!isatty(STDERR_FILENO)) return;
    // Each update goes back to the start of the line and clears it with "\r\033[K", then pads the
    // percent to three places, so 5 shows as "  5%" and 42 as " 42%".
    SetProgressHandler([](int percent, const std::string& text) {
        std::cerr << "\r\033[Kzandor-pack: ["
                  << (percent < 10    ? "  "
                      : percent < 100 ? " "
                                      : "")
                  << percent << "%] " << text << std::flush;
    });
}
// Loads the whole game file into memory first; UnpackGame then writes it out under dir, and either
// failure ends with status 1 and a message naming the game file.
int Unpack(const std::string& game, const std::string& dir) {
    CStream file;
    if (!file.LoadFromFile(game)) {
        std::cerr << "zandor-pack: cannot read " << game << "\n";
        return 1;
    }
    std::string error;
    if (!UnpackGame(file, dir, error)) {
        std::cerr << "zandor-pack: " << game << ": " << error << "\n";
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string project, output;
    bool exe = false;
    bool unpack = false;
    bool seeded = false;
    uint64_t seed = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "-o" and "--seed" take the next argument only when there is one; as the last argument
        // they fall through to the dash test below and are reported as unexpected.
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--unpack") {
            unpack = true;
        } else if (a == "--exe") {
            exe = true;
        } else if (a == "--seed" && i + 1 < argc) {
            try {
                size_t used = 0;
                seed = std::stoull(argv[++i], &used);
                // std::stoull stops at the first character it cannot use, so "12x" gives 12 with
                // used at 2; the leftover character makes it an error.
                if (argv[i][used] != '\0') return Usage("--seed needs a number");
            } catch (const std::exception&) {
                return Usage("--seed needs a number");
            }
            seeded = true;
        } else if (a.empty() || a[0] == '-' || !project.empty()) {
            return Usage("unexpected argument " + a);
        } else {
            project = a;
        }
    }
    if (unpack) {
        if (project.empty() || output.empty()) return Usage("--unpack needs a game file and -o DIR");
        if (exe || seeded) return Usage("--exe and --seed are for packing");
        return Unpack(project, output);
    }
    if (project.empty() || output.empty()) return Usage("a project folder and -o OUT are needed");

    CStream out;
    // The runner that plays the game and compiles its code is the one next to this packer.
    std::error_code ec;
    // /proc/self/exe links to this executable, so the runner is looked for in this program's own
    // folder wherever it is started from; a failed read leaves ec set and haveRunner false.
    const fs::path runner = fs::read_symlink("/proc/self/exe", ec).parent_path() / "zandor-run";
    const bool haveRunner = !ec && access(runner.c_str(), X_OK) == 0;
    if (!haveRunner)
        std::cerr
            << "zandor-pack: no zandor-run beside zandor-pack; the code is packed without compiling it\n";
    if (exe) {
        // For --exe the output stream starts as the runner's own bytes before PackProject is given
        // it.
        if (!haveRunner || !out.LoadFromFile(runner.string())) {
            std::cerr << "zandor-pack: cannot read the runner " << runner.string() << "\n";
            return 1;
        }
    }
    // Without --seed the value comes from two 32-bit draws of std::random_device, one shifted into
    // the high half; --seed hands PackProject the same value on every run.
    uint64_t rng = seeded ? seed : (uint64_t(std::random_device()()) << 32) ^ std::random_device()();
    ShowProgressOnTerminal();
    std::vector<RPackProblem> problems;
    const bool packed = PackProject(project, out, rng, problems, haveRunner ? runner.string() : "");
    if (isatty(STDERR_FILENO)) std::cerr << "\r\033[K";  // the progress line goes away
    if (!packed) {
        for (auto p : problems) {
            // Problem file names are relative to the project folder, so the folder is put in front
            // of them; problems already named by the runner's path are left as they are.
            if (p.file != runner.string()) p.file = (fs::path(project) / p.file).string();
            std::cerr << FormatProblem(p) << "\n";
        }
        std::cerr << "zandor-pack: " << problems.size() << " problem(s); nothing written\n";
        return 1;
    }
    if (!out.SaveToFile(output)) {
        std::cerr << "zandor-pack: cannot write " << output << "\n";
        return 1;
    }
    if (exe) {
        std::error_code ec;
        // The execute bits are added to the bits the file already has; a failure is ignored
        // through ec, as the file is already written.
        fs::permissions(output, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
    }
    return 0;
}
