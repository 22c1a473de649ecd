/*
 * Gives each drawing test a fresh headless window and device, an 8 x 8 test texture and a
 * full-screen capture, and compares that capture with a stored PNG reference or rewrites the
 * reference. SetUp resets blending, alpha and interpolation and clears to 0x402020, so every test
 * starts from the same state. TearDown frees the device before the window it was created on.
 */
#include "Graphics_Fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "graphics/Graphics_Texture.h"

void HeadlessDevice::SetUp() {
    m_window = platform::Window::CreateHeadless({256, 256, 32, 60});
    ASSERT_TRUE(GR_D3D_Init(*m_window, kW, kH, 0)) << GR_D3D_Last_Error();
    draw_set_blend_mode(0);
    draw_set_alpha(1);
    GR_Set_Interpolation(false);
    draw_clear(0x402020);
}

void HeadlessDevice::TearDown() {
    // The device is released while its window still exists; the window is reset only afterwards.
    GR_D3D_Free();
    m_window.reset();
}

int HeadlessDevice::MakeTestTexture() {
    TBitmap32 b(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t p = x < 4 ? (y < 4 ? 0xFFFF0000 : 0xFF00FF00) : (y < 4 ? 0xFF0000FF : 0xFFFFFF00);
            b.Pixels()[y * 8 + x] = p;
        }
    b.Pixels()[0] = 0xFFFFFFFF;
    return GR_Texture_Create_From_Bitmap(&b);
}

std::unique_ptr<TBitmap32> HeadlessDevice::Shot() {
    return GR_D3D_Capture(0, 0, kW, kH);
}

void HeadlessDevice::ExpectGolden(const std::string& name, int tolerance) {
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    const std::string path = std::string(ZANDOR_SOURCE_DIR) + "/tests/graphics/golden/" + name + ".png";
    const char* update = std::getenv("ZANDOR_UPDATE_GOLDEN");
    // In update mode the capture becomes the new reference and nothing is compared, so this run
    // cannot fail on differences.
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(shot->SaveToImageFile(path));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing reference " << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto ref = BM32_Decode_PNG(bytes.data(), bytes.size());
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ref->Width(), shot->Width());
    ASSERT_EQ(ref->Height(), shot->Height());
    int bad = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t a = shot->GetPixel(x, y), b = ref->GetPixel(x, y);
            // All four 8-bit channels, alpha included, are checked. The break after the first bad
            // channel counts each pixel once, and only the first five bad pixels are reported.
            for (int s = 0; s < 32; s += 8) {
                if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) <= tolerance) continue;
                if (++bad <= 5)
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << std::hex << a
                                  << ", expected " << b;
                break;
            }
        }
    EXPECT_EQ(bad, 0) << name << ": pixels differing beyond the tolerance";
}
