// The keyboard read at the moment of the call: scan codes to virtual-key
// codes, with the modifier keys as one code and by side, and mouse buttons.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Platform_Input.h"
#include "platform/Platform_Input_SDL.h"

namespace {

TEST(PlatformInputTest, DirectStateGivesModifiersBySideAndButtons) {
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> held;
        uint32_t buttons;
        std::vector<int> want;  // every code that reads as down, ascending
    };
    const Case cases[] = {
        {"nothing", {}, 0, {}},
        {"left shift", {SDL_SCANCODE_LSHIFT}, 0, {16, 160}},
        {"right shift", {SDL_SCANCODE_RSHIFT}, 0, {16, 161}},
        {"both controls", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}, 0, {17, 162, 163}},
        {"alt keys", {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}, 0, {18, 164, 165}},
        {"letter, digit, keypad", {SDL_SCANCODE_A, SDL_SCANCODE_1, SDL_SCANCODE_KP_1}, 0, {'1', 'A', 97}},
        {"buttons", {}, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
        for (SDL_Scancode sc : c.held) state[size_t(sc)] = 1;
        std::array<bool, 256> down{};
        down[200] = true;  // whatever was there before is replaced
        platform::Input_DirectFromScancodes(state.data(), int(state.size()), c.buttons, true, down);
        std::vector<int> got;
        for (int k = 0; k < 256; ++k)
            if (down[size_t(k)]) got.push_back(k);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Without a window system nothing is known, and the caller falls back.
TEST(PlatformInputTest, DirectStateWithoutWindowSystemIsUnknown) {
    std::array<bool, 256> down{};
    EXPECT_FALSE(platform::Input_ReadDirect(down));
}

}  // namespace
