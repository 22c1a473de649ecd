// Run_Input: the input state the game step reads, as one snapshot per step.
// The input devices fill it (or a test injects it); the step only reads it and
// clears the one-step flags at its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RInputState {
    static constexpr int kKeys = 256;
    std::array<bool, kKeys> keyDown{};      // held
    std::array<bool, kKeys> keyPressed{};   // went down this step
    std::array<bool, kKeys> keyReleased{};  // went up this step
    int32_t currentKey = 0;                 // keyboard_key: 0 once that key is up
    int32_t lastKey = 0;                    // keyboard_lastkey
    char16_t lastChar = 0;                  // keyboard_lastchar
    std::u16string typed;                   // keyboard_string
    // Mouse buttons 1 left, 2 right, 3 middle (index 0 unused).
    std::array<bool, 4> mouseDown{};
    std::array<bool, 4> mousePressed{};
    std::array<bool, 4> mouseReleased{};
    int32_t currentButton = 0;      // mouse_button: 0 after any button goes up
    int32_t lastButton = 0;         // mouse_lastbutton
    double mouseX = 0, mouseY = 0;  // room coordinates
    bool wheelUp = false, wheelDown = false;
    bool windowActive = true;

    // Clears the one-step flags (pressed, released, wheel).
    void ClearStepFlags();
    // io_clear: every key and button up, the typed string, the current and
    // last key and button and the last character cleared (room start, focus
    // loss, the function keys). The mouse position stays.
    void ClearAll();
};

// The process-wide snapshot the step reads.
RInputState& InputState();

struct RInputHooks {
    // Called before every step to refresh the snapshot (devices, replay).
    void (*poll)(RInputState& state) = nullptr;
    // Joystick query for joystick 1 or 2: false when it is not there.
    bool (*joystick)(int id, int32_t& x, int32_t& y, uint32_t& buttons) = nullptr;
    // The keys and buttons by virtual-key code as they are at this moment
    // (keyboard_check_direct); false when only the last sync point is known.
    bool (*direct)(std::array<bool, RInputState::kKeys>& down) = nullptr;
};
RInputHooks& InputHooks();
