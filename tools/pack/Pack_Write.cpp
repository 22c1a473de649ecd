/*
 * Turns a project folder into a game data container: reads the project, compiles its code with the
 * runner when one is given, then saves settings and sections and appends the container to `out`,
 * reporting progress on the way.
 */
#include "Pack_Write.h"

#include "Pack_Check.h"
#include "core/Runner_Progress.h"
#include "data/Runner_Container.h"

bool PackProject(const std::string& dir, CStream& out, uint64_t& rng, std::vector<RPackProblem>& problems,
                 const std::string& runner) {
    RGameData game;
    RProjectExtras extras;
    if (!ReadProject(dir, game, extras, problems)) return false;
    // An empty runner skips compiling altogether.
    if (!runner.empty()) {
        Progress(85, "compiling the code");
        if (!CheckProjectCode(runner, game, extras, problems)) return false;
    }
    Progress(90, "writing the game data");
    RContainerContent content;
    content.debug = extras.debug;
    content.settingsVersion = game.settings.version;
    game.settings.SaveToStream(content.settings);
    // Both calls draw from the same `rng` in turn, so changing their order changes which random
    // values each gets, and so the bytes written.
    SaveSections(content.sections, game, rng);
    WriteContainer(out, content, rng);
    Progress(100, "done");
    return true;
}
