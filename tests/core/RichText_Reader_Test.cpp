#include <gtest/gtest.h>

#include <sstream>

#include "core/RichText_Reader.h"

namespace {
// A document written compactly: paragraphs separated by " | " (with "=c", "=r" or "=j" after the bar
// for the alignment), runs by " + ", each run "text[font,size,color,flags]" with flags b, i, u; color -1
// is automatic.
std::string Describe(const RRichText& doc) {
    std::ostringstream out;
    for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
        const RRichParagraph& para = doc.paragraphs[p];
        if (p) out << " | ";
        static const char* const kAlign[] = {"", "=c", "=r", "=j"};
        out << kAlign[int(para.align)];
        for (size_t r = 0; r < para.runs.size(); ++r) {
            const RRichRun& run = para.runs[r];
            const RRichStyle& s = run.style;
            if (r) out << " + ";
            out << run.text << '[' << s.font << ',' << s.size << ',' << s.color << ',' << (s.bold ? "b" : "")
                << (s.italic ? "i" : "") << (s.underline ? "u" : "") << ']';
        }
    }
    return out.str();
}

TEST(RichTextReader, StyledRunsOfTheSubset) {
    const std::string tables =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}"
        "{\\f2{\\*\\panose 0}Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}";
    struct Case {
        std::string rtf;
        const char* runs;
    } cases[] = {
        {"plain\r\nsecond line\n", "plain[,12,-1,] | second line[,12,-1,]"},
        {tables + "\\f0\\fs24 Hello \\b World\\b0\\par Second\\tab line\\par}",
         "Hello [Arial,12,-1,] + World[Arial,12,-1,b] | Second\tline[Arial,12,-1,]"},
        // fonts, sizes and colours by table index; a group restores what it changed
        {tables + "\\f1\\fs40\\cf1 Red {\\i\\cf2\\f2\\fs17 navy} red\\cf0 auto}",
         "Red [Times New Roman,20,255,] + navy[Courier New,9,8388608,i] +  red[Times New Roman,20,255,] + "
         "auto[Times New Roman,20,-1,]"},
        // paragraph alignment, \pard back to the left, \plain back to the default style
        {tables + "\\qc\\b Title\\par\\pard\\ul body\\ulnone  x\\plain  y\\par\\qr end}",
         "=cTitle[,12,-1,b] | body[,12,-1,bu] +  x[,12,-1,b] +  y[,12,-1,] | =rend[,12,-1,]"},
        // characters: code page 1252, \u with its replacement, surrogate pairs, escapes
        {"{\\rtf1 \\'e9\\'80\\u8364?\\uc0\\u-10179\\u-8704 \\{\\}\\\\\\~\\line z}",
         "\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xF0\x9F\x98\x80{}\\\xC2\xA0\nz[,12,-1,]"},
        // skipped destinations, unknown words and stray tables leave only the text
        {"{\\rtf1{\\*\\generator W;}{\\info{\\title t}}\\lang1033\\widowctrl a{\\stylesheet{s}}b}",
         "ab[,12,-1,]"},
        // faults: a cut control word, a bad hex escape, a colour index out of range, huge numbers
        {"{\\rtf1 cut\\", "cut[,12,-1,]"},
        {"{\\rtf1 bad\\'z", "bad[,12,-1,]"},
        {tables + "\\cf99\\fs99999999999\\f77 x}", "x[,1638,-1,]"},
        {"{\\rtf1 a}}}}}b{{{", "ab[,12,-1,]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(RichTextRead(c.rtf)), c.runs) << c.rtf;
}

TEST(RichTextReader, DeepNestingAndLongInputStayBounded) {
    // Nesting far beyond the kept depth: formatting of the deepest kept level, text intact.
    const std::string deep = "{\\rtf1" + std::string(100000, '{') + "\\b x" + std::string(200000, '}') + "y";
    EXPECT_EQ(Describe(RichTextRead(deep)), "x[,12,-1,b] + y[,12,-1,]");
    // Many paragraphs and table entries.
    std::string big = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 5000; ++i) big += "{\\f" + std::to_string(i) + " F;}";
    big += "}";
    for (int i = 0; i < 5000; ++i) big += "p\\par ";
    EXPECT_EQ(RichTextRead(big).paragraphs.size(), 5000u);
}

TEST(RichTextReader, PlainTextOfADocument) {
    EXPECT_EQ(RichTextPlain("{\\rtf1 Hello \\b World\\b0\\par Second\\tab line\\par}"),
              "Hello World\nSecond\tline");
    EXPECT_EQ(RichTextPlain("not rich\n"), "not rich\n");
}
}  // namespace
