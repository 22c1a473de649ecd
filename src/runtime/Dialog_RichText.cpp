// Dialog_RichText
//
// [SECTION] Layout
// [SECTION] Drawing
#include "runtime/Dialog_RichText.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/Platform_Gui.h"
#include "runtime/Dialog_Main.h"

namespace {
// At 96/72 pixels per point, a 12-point run is drawn 16 pixels high and a 9-point run 12 pixels.
constexpr float kPixelsPerPoint = 96.0f / 72.0f;
constexpr float kDefaultPoints = 12.0f;
// About 2184 pixels (1638 points). Draw uses it to bound how far above the visible top a piece's
// line may start and still reach into view.
constexpr float kMaxPiecePixels = 1638 * kPixelsPerPoint;  // the largest size a document can ask

float Pixels(int points) {
    return float(points) * kPixelsPerPoint;
}

// The end of the next token of a run's text at start: a word with the spaces after it, or one tab or
// line break.
size_t TokenEnd(const std::string& text, size_t start) {
    // A tab or line break is a token of one character on its own. The caller must pass start below
    // text.size().
    if (text[start] == '\t' || text[start] == '\n') return start + 1;
    size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    while (end < text.size() && text[end] == ' ') ++end;
    return end;
}

// One line being filled: its pieces from m_pieces[first], its height and baseline.
struct RLine {
    // The index of the line's first piece. x is the pen position, while height and ascent are the
    // largest of the line's pieces so far.
    size_t first = 0;
    float x = 0, height = 0, ascent = 0;
};
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------
void CRichLayout::SetText(RRichText doc) {
    // Setting m_laidOutWidth to -1 makes Show lay the new text out at whatever width it next sees.
    m_doc = std::move(doc);
    m_pieces.clear();
    m_height = 0;
    m_laidOutWidth = -1;
}

void CRichLayout::Layout(float width) {
    m_pieces.clear();
    m_laidOutWidth = width;
    // The floor of 1 means a zero or negative width still lays out, one word per line.
    const float maxWidth = std::max(width, 1.0f);
    platform::Gui& gui = Dialog_Gui();
    float y = 0;
    // Pieces keep their ascent in y until their line is placed.
    auto endLine = [&](RLine& line, ERichAlign align, float emptyHeight) {
        // A line with no pieces, such as one made by a bare line break, still takes the height of
        // the current font.
        if (line.height == 0) line.height = emptyHeight;
        const float spare = std::max(maxWidth - line.x, 0.0f);
        const float shift = align == ERichAlign::Centre ? spare / 2 : align == ERichAlign::Right ? spare : 0;
        for (size_t i = line.first; i < m_pieces.size(); ++i) {
            m_pieces[i].x += shift;
            // A piece's y held its own ascent. With y 100, line ascent 20 and piece ascent 12, its
            // top becomes 108, so every baseline on the line sits at 120.
            m_pieces[i].y = y + line.ascent - m_pieces[i].y;
            m_pieces[i].lineTop = y;
        }
        y += line.height;
        // The next line starts at the next piece to be added, with x, height and ascent back at 0.
        line = RLine{m_pieces.size()};
    };
    for (const RRichParagraph& para : m_doc.paragraphs) {
        RLine line{m_pieces.size()};
        // 12 points is 16 pixels, times 1.15 gives 18.4. That is the height of a paragraph with no
        // drawable run.
        float lastHeight = Pixels(int(kDefaultPoints)) * 1.15f;
        for (const RRichRun& run : para.runs) {
            ImFont* font = gui.Face(run.style.font, run.style.bold, run.style.italic);
            // Runs without a font make no pieces and do not change lastHeight.
            if (!font || run.text.empty()) continue;
            const float px = Pixels(run.style.size), scale = px / font->FontSize;
            const float ascent = font->Ascent * scale, height = (font->Ascent - font->Descent) * scale;
            lastHeight = height;
            for (size_t start = 0; start < run.text.size();) {
                const size_t end = TokenEnd(run.text, start);
                const char first = run.text[start];
                if (first == '\n') {
                    endLine(line, para.align, height);
                } else if (first == '\t') {
                    // A tab always moves forward: x 50 goes to 96, and x 48 also goes to 96.
                    line.x = (std::floor(line.x / kRichTabPixels) + 1) * kRichTabPixels;
                } else {
                    const char* b = run.text.data() + start;
                    size_t trimmed = end - start;
                    while (trimmed && b[trimmed - 1] == ' ') --trimmed;
                    // w includes the trailing spaces and advances the pen. wordWidth leaves them
                    // out, so spaces at a line's end never force a break.
                    const float w = font->CalcTextSizeA(px, FLT_MAX, 0, b, b + (end - start)).x;
                    const float wordWidth = font->CalcTextSizeA(px, FLT_MAX, 0, b, b + trimmed).x;
                    // The break happens only on a line that already holds something, so a word
                    // wider than the line stays alone on it.
                    if (line.x > 0 && line.x + wordWidth > maxWidth) endLine(line, para.align, height);
                    // The second field is the piece's ascent for now. endLine turns it into the
                    // piece's top.
                    m_pieces.push_back({line.x, ascent, 0, w, px, font, run.style.color, run.style.underline,
                                        std::string(b, end - start)});
                    line.x += w;
                    line.height = std::max(line.height, height);
                    line.ascent = std::max(line.ascent, ascent);
                }
                start = end;
            }
        }
        endLine(line, para.align, lastHeight);
    }
    m_height = y;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------
void CRichLayout::Draw(ImDrawList& list, float originX, float originY, float visibleTop, float visibleBottom,
                       uint32_t autoColor) const {
    // The binary search needs lineTop to be non-decreasing, which Layout keeps. It starts two
    // largest piece heights above the view so that tall lines begun earlier are drawn.
    auto first = std::lower_bound(m_pieces.begin(), m_pieces.end(), visibleTop - 2 * kMaxPiecePixels,
                                  [](const RRichPiece& p, float top) { return p.lineTop < top; });
    // The loop stops at the first line whose top lies below the visible bottom.
    for (auto it = first; it != m_pieces.end() && it->lineTop <= visibleBottom; ++it) {
        const RRichPiece& p = *it;
        // A piece is skipped when its top plus twice its size is still above the view.
        if (p.y + p.pixels * 2 < visibleTop) continue;
        const int32_t c = p.color;
        // BGR is turned into RGBA: 0x0000FF becomes red (255, 0, 0). Any negative colour takes
        // autoColor.
        const ImU32 col = c < 0 ? autoColor : IM_COL32(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
        const ImVec2 at(originX + p.x, originY + p.y);
        list.AddText(p.font, p.pixels, at, col, p.text.data(), p.text.data() + p.text.size());
        if (p.underline) {
            // The underline is drawn one pixel below the baseline, with the ascent scaled to the
            // piece's pixel size.
            const float base = at.y + p.font->Ascent * p.pixels / p.font->FontSize + 1.0f;
            list.AddLine(ImVec2(at.x, base), ImVec2(at.x + p.width, base), col);
        }
    }
}

void CRichLayout::Show(uint32_t autoColor) {
    const float width = ImGui::GetContentRegionAvail().x;
    if (width != m_laidOutWidth) Layout(width);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The top of the view in document coordinates: scrolling down 300 pixels puts the origin 300
    // above the window, which gives 300.
    const float top = ImGui::GetWindowPos().y - origin.y;
    Draw(*ImGui::GetWindowDrawList(), origin.x, origin.y, top, top + ImGui::GetWindowHeight(), autoColor);
    // The dummy gives the cursor the document's size so that the window scrolls over it. The
    // minimum of 1 avoids an empty item.
    ImGui::Dummy(ImVec2(std::max(width, 1.0f), std::max(m_height, 1.0f)));
}
