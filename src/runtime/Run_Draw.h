// Run_Draw: where the game step meets room drawing. The graphics side installs
// the hooks; without them the step skips drawing (a world with no renderer).
#pragma once

struct RDrawHooks {
    // Draws the current room (views, depth order, draw events). Called by the
    // step when automatic drawing is on, and after entering a room.
    void (*drawRoom)() = nullptr;
    // Ends the frame and shows it, then begins the next one.
    void (*showFrame)() = nullptr;
};
RDrawHooks& DrawHooks();

// Installs the running world into the room drawer and the drawer into the step.
void InstallRoomDrawing();

// Calls the hooks when installed.
void RunDrawRoom();
void RunShowFrame();
