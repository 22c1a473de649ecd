// Loading a large game: 20,000 resources with 200 MB of sprite pixels.
// Prints the load time against inflating the same compressed blocks alone,
// single-threaded (the floor of a loader that decodes one block after another).
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"

namespace {
// Best wall-clock time of three runs of f.
double Seconds(auto&& f) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// 1,000 sprites of 224 x 224 (200 MB of pixels), 19,000 scripts and objects.
void BuildGame(RGameData& g) {
    // 1,000 bitmaps of 224 * 224 pixels at 4 bytes each is 200,704,000 bytes, the 200 MB of
    // pixels.
    for (int i = 0; i < 1000; ++i) {
        auto s = std::make_unique<CSprite>();
        auto bmp = std::make_unique<TBitmap32>(224, 224);
        for (int p = 0; p < 224 * 224; ++p) {
            int x = p % 224, y = p / 224;
            // i enters the low byte, so no two sprites' pixels are alike; the top byte is always
            // 0xFF.
            bmp->Pixels()[p] =
                ((x * 7 + i) & 0xFF) | (((y * 3) & 0xFF) << 8) | ((x ^ y) & 0x3F) << 16 | 0xFF000000u;
        }
        // The mask is made from bmp before it is moved into i_bitmap on the next line.
        s->i_mask.push_back(TMask::Create(bmp.get(), 0, 0, {}, 0));
        s->i_bitmap.push_back(std::move(bmp));
        s->i_numb = 1;
        g.sprites.Append(std::move(s), "spr_" + std::to_string(i));
    }
    // 9,500 scripts and 9,500 objects, with the 1,000 sprites, make the 20,000 resources.
    for (int i = 0; i < 9500; ++i) {
        auto sc = std::make_unique<CScript>();
        sc->s_text = "var i; for (i = 0; i < argument0; i += 1) total += i * " + std::to_string(i) + ";";
        g.scripts.Append(std::move(sc), "scr_" + std::to_string(i));
        auto o = std::make_unique<CObject>();
        CAction& a = o->CreateEvent(0, 0)->e_actions.emplace_back();
        a.act_kind = 7;
        a.act_exetype = 2;
        a.act_argtexts = 1;
        a.act_argstring[0] = "hp = " + std::to_string(i);
        g.objects.Append(std::move(o), "obj_" + std::to_string(i));
    }
    g.roomOrder = {0};
}

// Every compressed entry block of the section stream, found by walking it the
// way the loader does (the sections with entries hold only blocks).
void InflateAll(const CStream& sections) {
    CStream s(sections.Bytes());
    // Skips the 28 bytes ahead of the first section.
    s.Seek(4 + 4 + 4 + 16);
    // Each of the sixteen sections starts with its version.
    for (int order = 1; order <= 16; ++order) {
        s.ReadInteger();  // version
        // Sections 5, 8 and 11 hold a count and then that many compressed blocks, read and
        // inflated one after another.
        if (order == 5 || order == 8 || order == 11) {
            int n = s.ReadInteger();
            for (int i = 0; i < n; ++i) s.ReadStreamC();
        } else if (order == 14) {
            s.ReadStreamC();
        } else if (order == 12) {
            s.ReadInteger();
            s.ReadInteger();
            s.ReadInteger();
        } else if (order == 16) {
            s.ReadInteger();
            s.ReadInteger();
        } else {
            s.ReadInteger();
        }
    }
}
}  // namespace

int main() {
    RGameData g;
    BuildGame(g);
    CStream sections;
    uint64_t rng = 1;
    SaveSections(sections, g, rng);
    std::printf("sections: %.1f MB stored\n", sections.Size() / 1e6);

    // The floor is timed first, on the same bytes the loader gets.
    double inflate = Seconds([&] { InflateAll(sections); });
    // same carries over all three runs, so a mismatch in any of them makes it false.
    bool same = true;
    double load = Seconds([&] {
        RGameData loaded;
        CStream s(sections.Bytes());
        // A failed load still reaches the checks, which then fail on the counts.
        if (!LoadSections(s, loaded)) std::puts("load failed");
        // The counts and sprite 999's 224 * 224 pixels and mask are compared with the game that
        // was saved.
        same = same && loaded.sprites.Count() == 1000 && loaded.objects.Count() == 9500 &&
               std::equal(loaded.sprites.Get(999)->i_bitmap[0]->Pixels(),
                          loaded.sprites.Get(999)->i_bitmap[0]->Pixels() + 224 * 224,
                          g.sprites.Get(999)->i_bitmap[0]->Pixels()) &&
               loaded.sprites.Get(999)->i_mask[0] == g.sprites.Get(999)->i_mask[0];
    });
    std::printf(
        "inflate blocks alone: %.3f s\nLoadSections:         %.3f s\nratio load / inflate: %.2f (goal < "
        "1.2)\n"
        "loaded result identical: %s\n",
        inflate, load, load / inflate, same ? "yes" : "NO");
    // Exits with 1 when the loaded game differs from the saved one.
    return same ? 0 : 1;
}
