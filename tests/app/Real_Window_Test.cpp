// A manual check of a real window (not run unless asked): loads a packed game,
// shows the loading window, starts graphics in a real window and draws the
// first room of the room order for a few seconds, so that a screenshot of the
// display can be taken. Needs a display (for example Xvfb):
//   ZANDOR_REAL_WINDOW_GAME=game.zgd ZANDOR_REAL_WINDOW_SECONDS=8 test_graphics --gtest_filter='RealWindow.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Room_Test_World.h"
#include "app/Runner_Main.h"
#include "core/Runner_Progress.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "data/Runner_Container.h"
#include "graphics/Graphics_Main.h"
#include "platform/Window.h"
#include "runtime/Graphics_Init.h"

namespace {

bool LoadGame(const std::string& path) {
    CStream file;
    if (!file.LoadFromFile(path)) return false;
    RContainerHeader header;
    if (OpenContainer(file, header) != EContainerResult::Ok || !LoadSettings(file)) return false;
    std::string name;
    CStream lib;
    ReadSupportLibrary(file, name, lib);
    auto sections = file.ReadStreamE();
    return LoadSections(*sections);
}

void Pause(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (platform::Window* w = Graphics_Game_Window()) w->PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

TEST(RealWindow, ShowsTheFirstRoomOfAPackedGame) {
    const char* game = std::getenv("ZANDOR_REAL_WINDOW_GAME");
    if (!game) GTEST_SKIP() << "set ZANDOR_REAL_WINDOW_GAME to a packed game";
    const char* secs = std::getenv("ZANDOR_REAL_WINDOW_SECONDS");
    const double seconds = secs ? std::atof(secs) : 5;
    g_RunnerOptions.headless = false;
    Install_Load_Window();
    Progress(0, "Loading");
    ASSERT_TRUE(LoadGame(game));
    Progress(60, "Compiling");
    Pause(seconds / 2);  // time to look at the loading window
    ASSERT_TRUE(Init_Graphics());
    HideLoadForm();

    const RGameData& g = GameData();
    CTestWorld world;
    world.room = *g.rooms.Get(g.roomOrder.at(0));
    for (const RRoomInstance& ri : world.room.r_instance) {
        const CObject* obj = g.objects.Get(ri.i_objectindex);
        RDrawInstance f;
        f.x = ri.x;
        f.y = ri.y;
        f.depth = obj ? obj->o_depth : 0;
        f.sprite_index = obj ? obj->o_spriteindex : -1;
        f.image_xscale = ri.i_imagescalex;
        f.image_yscale = ri.i_imagescaley;
        f.image_angle = ri.i_imageangle;
        f.image_blend = ri.i_imageblend;
        f.image_alpha = ri.i_imagealpha;
        world.Add(f, nullptr, ri.i_objectindex);
    }
    Room_Set_Region();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Graphics_Game_Window()->PumpEvents();
        DrawRoom();
        GR_D3D_End_Frame();
        GR_D3D_Start_Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    screen_save("real_window_region.png");
    Free_Graphics();
    SetProgressHandler(nullptr);
}

}  // namespace
