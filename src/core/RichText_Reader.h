// RichText_Reader: the rich-text documents of game information and text splash screens, read into
// paragraphs of styled runs.
//
// The subset read is the one word processors write for short formatted texts: the font table (\fonttbl,
// one name per \fN), the colour table (\colortbl, \redN\greenN\blueN; entry 0 is the automatic colour),
// character formatting (\fN, \fsN in half points, \cfN, \b, \i, \ul and their 0 forms, \ulnone, \plain),
// paragraphs (\par, \pard, \ql, \qc, \qr, \qj) and characters (\line, \tab, \'hh in code page 1252,
// \uN with its \ucN replacement count, \~, \{, \}, \\). Groups keep and restore the formatting; groups
// marked \* and the destinations that hold no text are skipped; any other control word is ignored.
//
// A text that does not start with "{\rtf" is plain: each line one paragraph in the default style.
// Reading never fails: a cut or malformed document gives what was read up to the fault. Group nesting
// beyond kMaxRichDepth levels keeps the formatting of the deepest level kept; tables hold at most
// kMaxRichTable entries; numbers are limited to what 32 bits hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxRichDepth = 256;
constexpr size_t kMaxRichTable = 1024;

struct RRichStyle {
    std::string font;    // family name; empty for the reader's default
    int size = 12;       // points
    int32_t color = -1;  // BGR; -1 for the automatic colour (the window's text colour)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const RRichStyle&) const = default;
};

struct RRichRun {
    std::string text;  // UTF-8
    RRichStyle style;
};

enum class ERichAlign { Left, Centre, Right, Justify };

struct RRichParagraph {
    std::vector<RRichRun> runs;
    ERichAlign align = ERichAlign::Left;
};

struct RRichText {
    std::vector<RRichParagraph> paragraphs;
};

RRichText RichTextRead(std::string_view text);
// The characters of a document: paragraphs joined by line breaks, trailing breaks and spaces dropped.
std::string RichTextPlain(std::string_view text);
