// A headless device for drawing tests, and the golden-image comparison.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_Main.h"
#include "platform/Window.h"

class HeadlessDevice : public testing::Test {
  protected:
    static constexpr int kW = 64, kH = 64;
    void SetUp() override;
    void TearDown() override;
    // A texture of 8 x 8 pixels: four coloured quadrants and a white top-left texel.
    int MakeTestTexture();
    std::unique_ptr<TBitmap32> Shot();
    // Compares the region with tests/graphics/golden/<name>.png, each channel
    // within `tolerance`. With ZANDOR_UPDATE_GOLDEN=1 set, writes the reference.
    void ExpectGolden(const std::string& name, int tolerance = 3);

    std::unique_ptr<platform::Window> m_window;
};
