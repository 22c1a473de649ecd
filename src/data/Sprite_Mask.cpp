/*
 * Reads and writes the collision mask record of one sprite frame and builds masks from 32-bit
 * frames. Cells live in a column-first byte grid; loading turns the stored row-by-row 32-bit
 * values into that grid, and saving writes it back in the same row order. Create picks a bounding
 * box by box mode, then either tests each pixel's alpha against the tolerance (precise) or fills a
 * shape inside the box. Merge folds one more frame into a shared mask: it widens the box to the
 * union and then either ORs the cells or refills the shape. Get and Set index the vector without
 * checks, so Resize must run before either is used.
 */
#include "data/Sprite_Mask.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/BM32_Bitmap.h"
#include "core/Support_Stream.h"

// -----------------------------------------------------------------------------
// [SECTION] TMask data and record I/O

static_assert(std::endian::native == std::endian::little, "mask cells are read as little-endian words");

// Every cell is cleared to 0. The size_t product keeps a large w * h from overflowing int.
void TMask::Resize(int w, int h) {
    i_w = w;
    i_h = h;
    i_mask.assign(size_t(w) * size_t(h), 0);
}

bool TMask::LoadFromStream(CStream& s) {
    *this = TMask();
    if (s.ReadInteger() != kVersion) return false;
    int32_t w = s.ReadInteger();
    int32_t h = s.ReadInteger();
    TRect box;
    // The stored order is Left, Right, Bottom, Top, not the member order of TRect; SaveToStream
    // writes the same order.
    box.Left = s.ReadInteger();
    box.Right = s.ReadInteger();
    box.Bottom = s.ReadInteger();
    box.Top = s.ReadInteger();
    // A negative size returns false before Resize, so the mask stays as reset above.
    if (w < 0 || h < 0) return false;
    // Each cell takes four bytes; refuse a size the stream cannot hold before allocating.
    if (uint64_t(w) * uint64_t(h) * 4 > s.Remaining()) throw EStreamRead("mask cells");
    Resize(w, h);
    i_bbox = box;
    // Stored row after row as 32-bit Booleans (true when above 0); kept column first for the scans.
    // Read in one piece: a mask of a large frame holds millions of cells.
    std::vector<int32_t> cells(size_t(w) * size_t(h));
    s.ReadBytes(cells.data(), cells.size() * 4);
    // Set transposes as it reads. With w = 3 and h = 2, cell (1, 0) is stored at index 1 and kept
    // at 1 * 2 + 0 = 2.
    for (int y = 0; y < h; ++y) {
        const int32_t* row = cells.data() + size_t(y) * size_t(w);
        // Only a positive value sets a cell; zero and negative values clear it.
        for (int x = 0; x < w; ++x) Set(x, y, row[x] > 0);
    }
    return true;
}

void TMask::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(i_w);
    s.WriteInteger(i_h);
    s.WriteInteger(i_bbox.Left);
    s.WriteInteger(i_bbox.Right);
    s.WriteInteger(i_bbox.Bottom);
    s.WriteInteger(i_bbox.Top);
    // The loops run row by row, the order LoadFromStream reads, even though the grid is kept
    // column first.
    for (int y = 0; y < i_h; ++y) {
        for (int x = 0; x < i_w; ++x) s.WriteBoolean(Get(x, y));
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Building masks from frames

namespace {
// The alpha is the top byte of 0xAARRGGBB. A pixel counts only when its alpha is strictly above
// tolerance, so tolerance 0 takes any alpha from 1 up. x and y must lie inside the frame.
bool Opaque(const TBitmap32& bmp, int x, int y, int tolerance) {
    return int(bmp.Pixels()[size_t(y) * size_t(bmp.Width()) + size_t(x)] >> 24) > tolerance;
}

// FullImage takes the whole frame. Manual clamps the given box to the frame, and a box lying
// wholly outside stays inverted. Automatic scans for opaque pixels: on a 4x4 frame whose only
// opaque pixel is (2, 1), r goes from Left 3, Top 3, Right 0, Bottom 0 to Left 2, Top 1, Right 2,
// Bottom 1.
TRect FrameBox(const TBitmap32& bmp, int tolerance, TRect box, int boxMode) {
    int w = bmp.Width(), h = bmp.Height();
    if (boxMode == int(BoxMode::FullImage)) return {0, 0, w - 1, h - 1};
    if (boxMode == int(BoxMode::Manual)) {
        return {std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, w - 1),
                std::min(box.Bottom, h - 1)};
    }
    // Automatic: starts inverted so that a frame without opaque pixels keeps an empty box.
    TRect r{w - 1, h - 1, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!Opaque(bmp, x, y, tolerance)) continue;
            r.Left = std::min(r.Left, x);
            r.Right = std::max(r.Right, x);
            r.Top = std::min(r.Top, y);
            r.Bottom = std::max(r.Bottom, y);
        }
    }
    return r;
}
}  // namespace

void TMask::FillShape(const TRect& box, int kind, bool assign) {
    // The 0.5 widens the radii to the box's outer edges. For Left 0 and Right 9, cx = 4.5 and rx =
    // 5, so column 0 lies at dx = -0.9 and falls inside near the middle row.
    double cx = (box.Left + box.Right) / 2.0, rx = cx - box.Left + 0.5;
    double cy = (box.Top + box.Bottom) / 2.0, ry = cy - box.Top + 0.5;
    for (int x = std::max(box.Left, 0); x <= std::min(box.Right, i_w - 1); ++x) {
        for (int y = std::max(box.Top, 0); y <= std::min(box.Bottom, i_h - 1); ++y) {
            bool inside = true;
            // Any kind other than ellipse or diamond (rectangle included) leaves inside true and
            // fills the whole clamped box. The strict < 1 leaves out cells that lie exactly on the
            // border.
            if (kind == int(MaskKind::Ellipse) || kind == int(MaskKind::Diamond)) {
                if (rx <= 0 || ry <= 0) continue;
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                inside = kind == int(MaskKind::Ellipse) ? dx * dx + dy * dy < 1
                                                        : std::fabs(dx) + std::fabs(dy) < 1;
            }
            // Without assign, cells outside the shape keep their old value. This lets Create draw
            // on a cleared grid while leaving other cells alone.
            if (inside || assign) Set(x, y, inside);
        }
    }
}

// Cells outside the bounding box stay clear from Resize. Kinds outside 0 to 3 give a grid with no
// cell set, though it still has its size and box.
TMask TMask::Create(const TBitmap32* bmp, int tolerance, int kind, TRect box, int boxMode) {
    TMask m;
    if (!bmp) return m;
    m.Resize(bmp->Width(), bmp->Height());
    m.i_bbox = FrameBox(*bmp, tolerance, box, boxMode);
    const TRect& b = m.i_bbox;
    if (kind == int(MaskKind::Precise)) {
        for (int x = std::max(b.Left, 0); x <= std::min(b.Right, m.i_w - 1); ++x) {
            for (int y = std::max(b.Top, 0); y <= std::min(b.Bottom, m.i_h - 1); ++y) {
                m.Set(x, y, Opaque(*bmp, x, y, tolerance));
            }
        }
    } else if (kind >= 1 && kind <= 3) {
        m.FillShape(b, kind, false);
    }
    return m;
}

// The box becomes the union of both boxes: Left 2, Top 3, Right 5, Bottom 6 merged with Left 0,
// Top 4, Right 4, Bottom 8 gives Left 0, Top 3, Right 5, Bottom 8.
void TMask::Merge(const TBitmap32* bmp, int boxMode, int tolerance, int kind, TRect box) {
    TMask other = Create(bmp, tolerance, kind, box, boxMode);
    i_bbox = {std::min(i_bbox.Left, other.i_bbox.Left), std::min(i_bbox.Top, other.i_bbox.Top),
              std::max(i_bbox.Right, other.i_bbox.Right), std::max(i_bbox.Bottom, other.i_bbox.Bottom)};
    if (kind == int(MaskKind::Precise)) {
        // Only the overlap of the two grids is ORed, because the new frame may differ in size from
        // this mask.
        for (int y = 0; y < std::min(i_h, other.i_h); ++y) {
            for (int x = 0; x < std::min(i_w, other.i_w); ++x) {
                if (other.Get(x, y)) Set(x, y, true);
            }
        }
    } else if (kind == int(MaskKind::Ellipse) || kind == int(MaskKind::Diamond)) {
        // Assign mode redraws the shape over the whole union box and clears the box cells outside
        // it, so the result is a single shape rather than a union of shapes.
        FillShape(i_bbox, kind, true);
    } else {
        // Rectangle and any unknown kind set every cell of the union box.
        FillShape(i_bbox, int(MaskKind::Rectangle), false);
    }
}
