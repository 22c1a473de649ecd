// Pack_Check: the project's code compiled by the runner (see the header).
#include "Pack_Check.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The request of Runner_Check: the names code may call, then each code block.
std::string Request(const RGameData& game, const RProjectExtras& extras) {
    std::string r;
    for (size_t i = 0; i < game.scripts.names.size(); ++i)
        if (game.scripts.items[i]) r += "script\t" + game.scripts.names[i] + "\n";
    for (const CExtensionPackage& p : game.extensions)
        for (const CExtensionFile& f : p.s_includes)
            for (const CExtensionFunction& fn : f.s_functions) r += "function\t" + fn.s_name + "\n";
    for (const RCodeSource& c : extras.code)
        r += "code\t" + c.file + "\t" + std::to_string(c.text.size()) + "\n" + c.text;
    return r;
}

// Runs `runner --check-code` with the request in a temporary file as its standard
// input (no shell: the paths are never parsed) and returns what it printed.
bool RunChecker(const std::string& runner, const std::string& request, std::string& output, int& status) {
    char name[] = "/tmp/zandor_pack_check_XXXXXX";
    int in = mkstemp(name);
    if (in < 0) return false;
    unlink(name);
    bool written = write(in, request.data(), request.size()) == ssize_t(request.size());
    int pipefd[2];
    if (!written || lseek(in, 0, SEEK_SET) != 0 || pipe(pipefd) != 0) {
        close(in);
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        execl(runner.c_str(), runner.c_str(), "--check-code", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in);
    close(pipefd[1]);
    char buf[4096];
    for (ssize_t n; pid > 0 && (n = read(pipefd[0], buf, sizeof buf)) > 0;) output.append(buf, size_t(n));
    close(pipefd[0]);
    int wstatus = 0;
    if (pid <= 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return false;
    status = WEXITSTATUS(wstatus);
    return status != 127;
}

// "FILE:LINE:COLUMN: message" into a problem of FILE at LINE and COLUMN.
RPackProblem ProblemOf(const std::string& line) {
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    const size_t c = b == std::string::npos ? b : line.find(':', b + 1);
    if (c == std::string::npos || c + 2 > line.size()) return {"", 0, line};
    return {line.substr(0, a), std::atoi(line.substr(a + 1, b - a - 1).c_str()), line.substr(c + 2),
            std::atoi(line.substr(b + 1, c - b - 1).c_str())};
}

}  // namespace

bool CheckProjectCode(const std::string& runner, const RGameData& game, const RProjectExtras& extras,
                      std::vector<RPackProblem>& problems) {
    if (extras.code.empty()) return true;
    std::string output;
    int status = 0;
    if (!RunChecker(runner, Request(game, extras), output, status)) {
        problems.push_back({runner, 0, "cannot run the runner to compile the code"});
        return false;
    }
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        problems.push_back(ProblemOf(output.substr(start, end - start)));
    if (status != 0 && output.empty()) problems.push_back({runner, 0, "the code check failed"});
    return status == 0;
}
