// Code_Phase1: the lexer. One forward pass over the UTF-16 source with two
// characters of look-ahead; positions are 1-based character indices.
#include <array>

#include "script/Code_Error.h"
#include "script/Code_Phases.h"

namespace {
// This pairs a spelling with its token code.
struct RSpelling {
    const char* text;
    int32_t code;
};

// Keywords are matched case-sensitively, and only after the whole name is read, so "ifx" is an
// identifier. The word forms and, or, not, div, mod and xor yield the same codes as their symbol
// forms.
constexpr std::array<RSpelling, 26> kKeywords = {{
    {"begin", SYM_BEGIN},
    {"end", SYM_END_BLOCK},
    {"if", SYM_IF},
    {"then", SYM_THEN},
    {"else", SYM_ELSE},
    {"while", SYM_WHILE},
    {"do", SYM_DO},
    {"for", SYM_FOR},
    {"until", SYM_UNTIL},
    {"repeat", SYM_REPEAT},
    {"exit", SYM_EXIT},
    {"break", SYM_BREAK},
    {"continue", SYM_CONTINUE},
    {"with", SYM_WITH},
    {"return", SYM_RETURN},
    {"switch", SYM_SWITCH},
    {"case", SYM_CASE},
    {"default", SYM_DEFAULT},
    {"var", SYM_VAR},
    {"globalvar", SYM_GLOBALVAR},
    {"and", SYM_AND},
    {"or", SYM_OR},
    {"not", SYM_NOT},
    {"div", SYM_DIV},
    {"mod", SYM_MOD},
    {"xor", SYM_XOR},
}};

// Tried in this order, before the one-character operators.
constexpr std::array<RSpelling, 18> kTwoCharOps = {{
    {":=", SYM_ASSIGN},
    {"+=", SYM_ADD_ASSIGN},
    {"-=", SYM_SUB_ASSIGN},
    {"*=", SYM_MUL_ASSIGN},
    {"/=", SYM_DIV_ASSIGN},
    {"&&", SYM_AND},
    {"||", SYM_OR},
    {"<=", SYM_LESS_EQUAL},
    {"==", SYM_EQUAL},
    {"!=", SYM_NOT_EQUAL},
    {"<>", SYM_NOT_EQUAL},
    {">=", SYM_GREATER_EQUAL},
    {"|=", SYM_OR_ASSIGN},
    {"&=", SYM_AND_ASSIGN},
    {"^=", SYM_XOR_ASSIGN},
    {"<<", SYM_SHL},
    {">>", SYM_SHR},
    {"^^", SYM_XOR},
}};

// "=" yields SYM_ASSIGN, which also serves as equality. "{" and "}" yield the same codes as begin
// and end.
constexpr std::array<RSpelling, 22> kOneCharOps = {{
    {"!", SYM_NOT},       {"&", SYM_BIT_AND},   {"(", SYM_LPAREN},  {")", SYM_RPAREN}, {"*", SYM_STAR},
    {"+", SYM_PLUS},      {",", SYM_COMMA},     {"-", SYM_MINUS},   {".", SYM_DOT},    {"/", SYM_SLASH},
    {":", SYM_COLON},     {";", SYM_SEMICOLON}, {"<", SYM_LESS},    {"=", SYM_ASSIGN}, {">", SYM_GREATER},
    {"[", SYM_LBRACKET},  {"]", SYM_RBRACKET},  {"^", SYM_BIT_XOR}, {"{", SYM_BEGIN},  {"|", SYM_BIT_OR},
    {"}", SYM_END_BLOCK}, {"~", SYM_BIT_NOT},
}};

// Only ASCII letters count as letters. Any other character falls through to Operator and becomes
// SYM_BAD.
inline bool IsAlpha(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsHex(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

class CLexer {
  public:
    // The padding spaces are skipped as whitespace. For "x", the padded length is 4, and the end
    // token is reported at position 5.
    explicit CLexer(std::u16string text) : m_t(std::move(text)) { m_t += u"   "; }

    // One token; `p` is 0-based here and reported 1-based.
    RToken1 Next() {
        const size_t len = m_t.size();
        for (;;) {
            while (m_p < len && m_t[m_p] <= 32) ++m_p;
            if (m_p >= len) return Token(SYM_END, m_p, "");
            if (m_t[m_p] == u'/' && At(m_p + 1) == u'/') {
                while (m_p < len && m_t[m_p] != u'\r' && m_t[m_p] != u'\n') ++m_p;
                // This steps past the line break itself, or past the end when there is none.
                ++m_p;
                continue;
            }
            if (m_t[m_p] == u'/' && At(m_p + 1) == u'*') {
                // Stops when p reaches the last character (1-based p >= length).
                while (m_p + 1 < len && !(m_t[m_p] == u'*' && At(m_p + 1) == u'/')) ++m_p;
                m_p += 2;
                continue;
            }
            break;
        }
        size_t start = m_p;
        char16_t c = m_t[m_p];
        if (IsAlpha(c)) return Name(start);
        // A number starts with a digit, with "$" for hexadecimal, or with "." followed by a digit,
        // as in ".5".
        if (IsDigit(c) || c == u'$' || (c == u'.' && m_p + 1 < len && IsDigit(m_t[m_p + 1])))
            return Number(start);
        return Operator(start);
    }

  private:
    char16_t At(size_t i) const { return i < m_t.size() ? m_t[i] : 0; }

    RToken1 Token(int32_t code, size_t start, std::string str) {
        RToken1 t;
        t.symbol = code;
        t.str = std::move(str);
        t.position = static_cast<int32_t>(start) + 1;
        return t;
    }

    std::string Ascii(size_t start) const {
        std::string s;
        for (size_t i = start; i < m_p; ++i) s.push_back(static_cast<char>(m_t[i]));
        return s;
    }

    RToken1 Name(size_t start) {
        while (m_p < m_t.size() && (IsAlpha(m_t[m_p]) || IsDigit(m_t[m_p]))) ++m_p;
        // Names contain only ASCII, so narrowing each code unit to char loses nothing.
        std::string name = Ascii(start);
        for (const RSpelling& k : kKeywords)
            if (name == k.text) return Token(k.code, start, std::move(name));
        return Token(SYM_IDENT, start, std::move(name));
    }

    RToken1 Number(size_t start) {
        // A lone "$" still gives a number token whose text is "$".
        if (m_t[m_p] == u'$') {
            ++m_p;
            while (m_p < m_t.size() && IsHex(m_t[m_p])) ++m_p;
        } else {
            while (m_p < m_t.size() && (IsDigit(m_t[m_p]) || m_t[m_p] == u'.')) ++m_p;
        }
        return Token(SYM_NUMBER, start, Ascii(start));
    }

    RToken1 Operator(size_t start) {
        char16_t c = m_t[m_p];
        // Either quote kind ends only at the same kind. There are no escapes, and the other quote
        // may appear inside. The token's position is that of the opening quote.
        if (c == u'"' || c == u'\'') {
            size_t end = m_t.find(c, m_p + 1);
            size_t stop = end == std::u16string::npos ? m_t.size() : end;
            std::string s = Utf16ToUtf8(std::u16string_view(m_t).substr(m_p + 1, stop - m_p - 1));
            m_p = end == std::u16string::npos ? m_t.size() : end + 1;
            return Token(SYM_STRING, start, std::move(s));
        }
        if (m_p + 1 < m_t.size()) {
            // Because these are tried before the one-character operators, "<=" yields one token,
            // not "<" followed by "=".
            for (const RSpelling& op : kTwoCharOps) {
                if (c == static_cast<char16_t>(op.text[0]) &&
                    m_t[m_p + 1] == static_cast<char16_t>(op.text[1])) {
                    m_p += 2;
                    return Token(op.code, start, op.text);
                }
            }
        }
        for (const RSpelling& op : kOneCharOps) {
            if (c == static_cast<char16_t>(op.text[0])) {
                m_p += 1;
                return Token(op.code, start, op.text);
            }
        }
        // The unknown character is consumed so the position advances. Tokenize stops at this
        // token.
        m_p += 1;
        return Token(SYM_BAD, start, "");
    }

    std::u16string m_t;
    size_t m_p = 0;
};
}  // namespace

// On success the list ends with a SYM_END token. On failure it ends with the SYM_BAD token, and
// the error is recorded at that token's position.
bool Tokenize(const CCode& code, RTokenList1& out) {
    ClearCodeError();
    out.clear();
    // The source is converted to UTF-16, so positions count UTF-16 code units.
    CLexer lex(Utf8ToUtf16(code.GetText()));
    for (;;) {
        out.push_back(lex.Next());
        const RToken1& t = out.back();
        if (t.symbol == SYM_END) return true;
        if (t.symbol == SYM_BAD) {
            CodeError(&code, t.position, "Unexpected symbol.");
            return false;
        }
    }
}
