// The debug window's information texts, read through the built-in variables.
#include <gtest/gtest.h>

#include "Script_TestSupport.h"
#include "runtime/Debug_Main.h"
#include "world/Instance_Class.h"

namespace {
// The locals text is looked up by an id given as text, and a marked instance counts as absent.
TEST(DebugTexts, LocalsFollowTheInstanceAndTheListShowsIt) {
    scripttest::Reset();
    // Right after the reset, an id that no instance has gives the fixed text rather than an empty
    // one.
    EXPECT_EQ(Debug_LocalText("100001"), "NO SUCH INSTANCE EXISTS");
    CInstance* inst = Instances::Create(0, 5, 6.5);
    const std::string id = std::to_string(inst->i_id);
    const std::string locals = Debug_LocalText(id);
    // The first 52 characters are x padded to column 20, y with two decimals, then the start of
    // dir, with each line ending in CRLF.
    EXPECT_EQ(locals.substr(0, 52), "x:                  5\r\ny:                  6.50\r\ndir") << locals;
    EXPECT_NE(locals.find("id:                 " + id + "\r\n"), std::string::npos) << locals;
    // The instance list right-aligns the id in six columns and follows it with a space, so a
    // five-digit id gets one leading space.
    EXPECT_NE(Debug_InstancesText().find(std::string(6 - id.size(), ' ') + id + " "), std::string::npos);
    EXPECT_NE(Debug_GlobalText().find("room_speed:"), std::string::npos);
    // Marking alone is enough for the locals text to report the instance as missing.
    inst->i_marked = true;
    EXPECT_EQ(Debug_LocalText(id), "NO SUCH INSTANCE EXISTS");
}
}  // namespace
