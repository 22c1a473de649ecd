// RichText_Reader
//
// [SECTION] Characters
// [SECTION] The reader's state
// [SECTION] Control words
// [SECTION] The document
#include "core/RichText_Reader.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {
//-----------------------------------------------------------------------------
// [SECTION] Characters
//-----------------------------------------------------------------------------
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Code page 1252: the bytes 0x80 ... 0x9F differ from Latin-1.
uint32_t FromCp1252(unsigned char b) {
    static const uint16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Bytes outside 0x80..0x9F keep their value as the code point; those inside are looked up in
    // the table.
    return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    // Returns -1 for anything that is not a hex digit, which lets the \'hh reader drop a malformed
    // escape.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

//-----------------------------------------------------------------------------
// [SECTION] The reader's state
//-----------------------------------------------------------------------------
enum class EDest { Text, FontTable, ColorTable, Skip };

// The formatting and destination saved per group. OpenGroup copies the current one, so a closing
// brace restores what was in force before.
struct RGroupState {
    RRichStyle style;
    ERichAlign align = ERichAlign::Left;
    EDest dest = EDest::Text;
    int unicodeSkip = 1;  // characters that stand in for each \uN
};

// A font table entry: the \fN number and the name text read up to ';'.
struct RFont {
    int number = 0;
    std::string name;
};

class CRichReader {
  public:
    explicit CRichReader(std::string_view text) : m_in(text) {}
    RRichText Read();

  private:
    void OpenGroup();
    void CloseGroup();
    void ControlWord(std::string_view word, bool hasParam, int param);
    void ControlSymbol(char c);
    void Character(uint32_t c);
    void Append(uint32_t c);
    void TableText(char c);
    void EndParagraph();
    RRichParagraph& Paragraph();
    RGroupState& State() { return m_stack.back(); }

    std::string_view m_in;
    size_t m_pos = 0;
    std::vector<RGroupState> m_stack{RGroupState{}};
    size_t m_overflow = 0;  // groups opened beyond kMaxRichDepth
    // Set by '{' and cleared by the next token, so only a control word directly after a brace can
    // switch the destination.
    bool m_groupStart = false;
    int m_pendingSkip = 0;  // replacement characters still to drop after \uN
    uint32_t m_highSurrogate = 0;
    // Fonts and colours are filled only while in the table destinations, and are read by \f and
    // \cf.
    std::vector<RFont> m_fonts;
    int m_fontNumber = 0;
    // The name text of the font entry being read.
    std::string m_fontName;
    std::vector<int32_t> m_colors;
    // The colour entry being read; -1 marks a component not yet given.
    int m_red = -1, m_green = -1, m_blue = -1;
    RRichText m_doc;
};

RRichParagraph& CRichReader::Paragraph() {
    // Created lazily with the current alignment, so text before any \par still has a paragraph.
    if (m_doc.paragraphs.empty()) m_doc.paragraphs.push_back({{}, State().align});
    return m_doc.paragraphs.back();
}

void CRichReader::OpenGroup() {
    m_groupStart = true;
    // Past the depth limit no state is pushed; the count lets the matching '}' close without
    // popping a level that was kept.
    if (m_stack.size() >= kMaxRichDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(State());
}

void CRichReader::CloseGroup() {
    m_groupStart = false;
    if (m_overflow) {
        --m_overflow;
    } else if (m_stack.size() > 1) {
        m_stack.pop_back();
    }
}

void CRichReader::Character(uint32_t c) {
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    if (State().dest != EDest::Text) return;
    const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
    if (low && m_highSurrogate) {
        c = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (c - 0xDC00);
    } else {
        // An unpaired high half becomes U+FFFD before the current character, and a lone low half
        // becomes U+FFFD itself.
        if (m_highSurrogate) Append(0xFFFD);
        if (low) c = 0xFFFD;
    }
    m_highSurrogate = high ? c : 0;
    if (!high) Append(c);
}

void CRichReader::Append(uint32_t c) {
    RRichParagraph& p = Paragraph();
    // A new run starts only when the style differs from the last run's, so consecutive characters
    // in one style share a run.
    if (p.runs.empty() || !(p.runs.back().style == State().style)) p.runs.push_back({{}, State().style});
    AppendUtf8(p.runs.back().text, c);
}

void CRichReader::EndParagraph() {
    // Makes the current paragraph exist first, so a leading \par yields an empty paragraph; the
    // new paragraph takes the current alignment.
    Paragraph();
    m_doc.paragraphs.push_back({{}, State().align});
}

// The text of a font or colour table entry: names end with ';'.
void CRichReader::TableText(char c) {
    RGroupState& s = State();
    if (s.dest == EDest::FontTable) {
        // A ';' closes the entry. The name goes to the existing entry with that number, or to a
        // new one while the table has room, so a repeated number keeps the last name.
        if (c == ';') {
            auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                                   [&](const RFont& f) { return f.number == m_fontNumber; });
            if (it == m_fonts.end() && m_fonts.size() < kMaxRichTable)
                it = m_fonts.insert(m_fonts.end(), {m_fontNumber, {}});
            if (it != m_fonts.end()) it->name = std::move(m_fontName);
            m_fontName.clear();
        } else if (m_fontName.size() < 64 && static_cast<unsigned char>(c) >= 32) {
            m_fontName += c;
        }
    } else if (s.dest == EDest::ColorTable && c == ';') {
        if (m_colors.size() < kMaxRichTable)
            m_colors.push_back(m_red < 0 && m_green < 0 && m_blue < 0
                                   ? -1
                                   : std::max(m_red, 0) | (std::max(m_green, 0) << 8) |
                                         (std::max(m_blue, 0) << 16));
        m_red = m_green = m_blue = -1;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Control words
//-----------------------------------------------------------------------------
int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

bool SkippedDestination(std::string_view word) {
    // Destinations whose group text is not displayed; their groups switch to Skip.
    static const std::string_view skipped[] = {"stylesheet",   "info",
                                               "pict",         "header",
                                               "footer",       "headerl",
                                               "headerr",      "footerl",
                                               "footerr",      "object",
                                               "listtable",    "listoverridetable",
                                               "themedata",    "colorschememapping",
                                               "latentstyles", "datastore",
                                               "fldinst",      "xmlnstbl",
                                               "rsidtbl",      "generator",
                                               "filetbl",      "revtbl"};
    return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}

void CRichReader::ControlWord(std::string_view word, bool hasParam, int param) {
    RGroupState& s = State();
    const bool atStart = m_groupStart;
    m_groupStart = false;
    // A destination word counts only right after '{'. Text and FontTable may switch, so groups
    // nested in the font table can still be skipped, while a group already in ColorTable or Skip
    // stays there.
    if (atStart && (word == "fonttbl" || word == "colortbl" || SkippedDestination(word))) {
        if (s.dest == EDest::Text || s.dest == EDest::FontTable)
            s.dest = word == "fonttbl"    ? EDest::FontTable
                     : word == "colortbl" ? EDest::ColorTable
                                          : EDest::Skip;
        return;
    }
    // A word with no parameter, or with a nonzero one, turns the property on; \b0 turns bold off.
    const bool on = !hasParam || param != 0;
    if (s.dest == EDest::FontTable) {
        // Inside the font table only \fN matters; words such as \fcharset are different words and
        // are ignored.
        if (word == "f") m_fontNumber = param;
        return;
    }
    if (s.dest == EDest::ColorTable) {
        // Colour components are clamped to 0..255.
        if (word == "red") m_red = Clamp255(param);
        if (word == "green") m_green = Clamp255(param);
        if (word == "blue") m_blue = Clamp255(param);
        return;
    }
    if (s.dest == EDest::Skip) return;
    if (word == "par") {
        EndParagraph();
    } else if (word == "line") {
        Character('\n');
    } else if (word == "tab") {
        Character('\t');
    } else if (word == "b") {
        s.style.bold = on;
    } else if (word == "i") {
        s.style.italic = on;
    } else if (word == "ul") {
        s.style.underline = on;
    } else if (word == "ulnone") {
        s.style.underline = false;
    } else if (word == "plain") {
        s.style = RRichStyle{};
    } else if (word == "fs") {
        // Half points are rounded up: \fs23 gives 12, as does \fs24. The result is kept within
        // 1..1638.
        if (hasParam) s.style.size = std::clamp(param / 2 + (param & 1), 1, 1638);
    } else if (word == "f") {
        auto it =
            std::find_if(m_fonts.begin(), m_fonts.end(), [&](const RFont& f) { return f.number == param; });
        // An unknown font number gives the empty name, which is the reader's default.
        s.style.font = it != m_fonts.end() ? it->name : std::string();
    } else if (word == "cf") {
        // Entry 0 and out-of-range indexes give the automatic colour.
        s.style.color = param > 0 && size_t(param) < m_colors.size() ? m_colors[size_t(param)] : -1;
    } else if (word == "pard") {
        s.align = ERichAlign::Left;
        // Alignment changes apply at once to the current paragraph and are inherited by later
        // paragraphs through the group state.
        Paragraph().align = s.align;
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
        s.align = word == "qc"   ? ERichAlign::Centre
                  : word == "qr" ? ERichAlign::Right
                  : word == "qj" ? ERichAlign::Justify
                                 : ERichAlign::Left;
        Paragraph().align = s.align;
    } else if (word == "uc") {
        // The count is kept within 0..16.
        s.unicodeSkip = std::clamp(param, 0, 16);
    } else if (word == "u") {
        Character(static_cast<uint32_t>(param < 0 ? param + 65536 : param) & 0x1FFFFF);
        // Set after the character itself, so only the characters that follow are dropped.
        m_pendingSkip = s.unicodeSkip;
    }
}

void CRichReader::ControlSymbol(char c) {
    const bool atStart = m_groupStart;
    m_groupStart = false;
    // \* just after '{' marks an optional destination, which is skipped whole.
    if (c == '*') {
        if (atStart) State().dest = EDest::Skip;
    } else if (c == '\\' || c == '{' || c == '}') {
        if (State().dest == EDest::Text) Character(static_cast<unsigned char>(c));
    } else if (c == '~') {
        // \~ is a no-break space (U+00A0) and \_ a plain hyphen.
        Character(0xA0);
    } else if (c == '_') {
        Character('-');
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The document
//-----------------------------------------------------------------------------
RRichText CRichReader::Read() {
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos++];
        // Handles one token per step: braces open and close groups, CR and LF are ignored, other
        // plain characters are text or table text, and a backslash starts a hex escape, a control
        // word or a control symbol.
        if (c == '{') {
            OpenGroup();
        } else if (c == '}') {
            CloseGroup();
        } else if (c == '\r' || c == '\n') {
        } else if (c != '\\') {
            m_groupStart = false;
            if (State().dest == EDest::Text)
                Character(c == '\t' ? '\t' : FromCp1252(static_cast<unsigned char>(c)));
            else
                TableText(c);
        } else if (m_pos >= m_in.size()) {
            break;
        } else if (m_in[m_pos] == '\'') {
            m_groupStart = false;
            const int hi = m_pos + 1 < m_in.size() ? HexDigit(m_in[m_pos + 1]) : -1;
            const int lo = m_pos + 2 < m_in.size() ? HexDigit(m_in[m_pos + 2]) : -1;
            // The escape is consumed even when a digit is missing or invalid, and then yields
            // nothing.
            m_pos = std::min(m_pos + 3, m_in.size());
            if (hi >= 0 && lo >= 0) Character(FromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
        } else if (IsAlpha(m_in[m_pos])) {
            // Words are letters only, at most 32, and the parameter is an optional '-' followed by
            // digits. For example, "\fs24 Hello" reads the word fs with parameter 24, and the
            // space is eaten, so the text starts at 'H'.
            const size_t start = m_pos;
            while (m_pos < m_in.size() && IsAlpha(m_in[m_pos]) && m_pos - start < 32) ++m_pos;
            const std::string_view word = m_in.substr(start, m_pos - start);
            bool negative = false, hasParam = false;
            int64_t param = 0;
            if (m_pos < m_in.size() && m_in[m_pos] == '-') negative = true, ++m_pos;
            while (m_pos < m_in.size() && IsDigit(m_in[m_pos])) {
                hasParam = true;
                // Digits past INT32_MAX saturate instead of overflowing.
                param = std::min<int64_t>(param * 10 + (m_in[m_pos++] - '0'), INT32_MAX);
            }
            if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
            ControlWord(word, hasParam, static_cast<int>(negative ? -param : param));
        } else {
            ControlSymbol(m_in[m_pos++]);
        }
    }
    // Drops one trailing empty paragraph, such as the one a final \par opens.
    if (!m_doc.paragraphs.empty() && m_doc.paragraphs.back().runs.empty()) m_doc.paragraphs.pop_back();
    return std::move(m_doc);
}

RRichText ReadPlain(std::string_view text) {
    RRichText doc;
    size_t start = 0;
    // Each line between '\n' characters becomes a paragraph, with a trailing '\r' removed. For
    // example, "a\r\nb\n" gives "a", "b" and an empty last line, which is dropped. Empty text
    // gives no paragraphs.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        RRichParagraph& p = doc.paragraphs.emplace_back();
        if (!line.empty()) p.runs.push_back({std::string(line), {}});
        start = end + 1;
    }
    if (!doc.paragraphs.empty() && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
    return doc;
}
}  // namespace

RRichText RichTextRead(std::string_view text) {
    // Only the exact prefix "{\rtf" selects the rich-text reader; anything else is read as plain
    // text.
    if (text.substr(0, 5) != "{\\rtf") return ReadPlain(text);
    return CRichReader(text).Read();
}

std::string RichTextPlain(std::string_view text) {
    // Plain text comes back unchanged, without the trimming applied to rich text.
    if (text.substr(0, 5) != "{\\rtf") return std::string(text);
    std::string out;
    const RRichText doc = RichTextRead(text);
    // Paragraphs are joined with '\n', and then trailing line breaks and spaces are stripped.
    for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
        if (i) out += '\n';
        for (const RRichRun& run : doc.paragraphs[i].runs) out += run.text;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}
