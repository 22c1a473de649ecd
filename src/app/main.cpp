// zandor-run: plays one game.
#include "app/Runner_Main.h"

int main(int argc, char** argv) {
    return RunnerMain(argc, argv);
}
