// Every test program runs in the environment the tests expect, however it is started
// (by ctest or by hand): OpenAL Soft's null output, so tests hear sound through the
// loopback device only and never open (or wait for) a sound server, and the settings
// store and highscore tables in a folder of the build, never in the user's own
// configuration. Set before main, ahead of any device or settings file.
#include <cstdlib>

namespace {
const bool g_environment = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("XDG_CONFIG_HOME", ZANDOR_TEST_CONFIG_DIR, 1);
    return true;
}();
}  // namespace
