// Dialog_RichText: a rich-text document laid out and drawn in a toolkit window (the game information
// window and text splash screens).
//
// Layout breaks each paragraph into lines at spaces to fit the width (a word wider than the width gets a
// line of its own and is clipped), puts the runs of a line on one baseline, aligns the line, and moves tabs
// to the next multiple of kRichTabPixels. A point is 96/72 pixels. Layout is done once per document and
// width; drawing places only the lines inside the window's visible part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RichText_Reader.h"

struct ImFont;
struct ImDrawList;

constexpr float kRichTabPixels = 48.0f;

// One piece of text at its place, relative to the document's top-left corner.
struct RRichPiece {
    float x = 0, y = 0;  // top-left corner of the piece
    float lineTop = 0;   // the top of its line (never decreases from piece to piece)
    float width = 0, pixels = 0;
    ImFont* font = nullptr;
    int32_t color = -1;  // BGR, -1 automatic
    bool underline = false;
    std::string text;
};

class CRichLayout {
  public:
    // Takes a document; it is laid out again on the next Layout or Show.
    void SetText(RRichText doc);
    const RRichText& Text() const { return m_doc; }
    void Layout(float width);
    float Height() const { return m_height; }
    const std::vector<RRichPiece>& Pieces() const { return m_pieces; }
    // Lays out (when the width changed) and draws the document in the current window at the cursor, and
    // moves the cursor below it so that the window scrolls over it.
    void Show(uint32_t autoColor);

  private:
    void Draw(ImDrawList& list, float originX, float originY, float visibleTop, float visibleBottom,
              uint32_t autoColor) const;

    RRichText m_doc;
    std::vector<RRichPiece> m_pieces;
    float m_height = 0, m_laidOutWidth = -1;
};
