// Highscore_Main: the game's top-ten table, kept in the game's score key of the
// registry store, its window and its display settings.
//
// Each place is one text value "Rank1" ... "Rank10" holding the name and the
// score scrambled with the game id; a missing or unreadable value reads as the
// current "nobody" name with score 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/Dialog_Main.h"

struct RHighscoreSettings {
    int background = -1;
    bool border = true;
    int32_t backColor = 15793151, newColor = 255, otherColor = 0;
    std::string fontName = "Times New Roman";
    int fontSize = 12, fontStyle = 0;
    std::string caption = "Top Ten Players", nobody = "<nobody>", escape = "press <Escape> to close";
};
RHighscoreSettings& HighscoreSettings();

struct RScoreEntry {
    std::string name;
    int32_t score = 0;
};
using TScoreTable = std::array<RScoreEntry, 10>;

// One place's value; Decode is false (and leaves its outputs) for a text that is not one.
std::string Highscore_Encode(int64_t gameId, const std::string& name, int32_t score);
bool Highscore_Decode(int64_t gameId, const std::string& text, std::string& name, int32_t& score);

TScoreTable Highscore_Read();
void Highscore_Write(const TScoreTable& table);
// Inserts below the scores that are not lower; the place taken (1-10), 0 when none.
int Highscore_Insert(TScoreTable& table, const std::string& name, int32_t score);

// The table window; with a new place, the name is typed into it.
class CScoreForm : public CDialogForm {
  public:
    void Prepare(const TScoreTable& table, int newPlace);
    const std::string& Name() const { return m_name; }

    bool Frame() override;
    void Close() override {}
    std::string PlainText() const override;
    void TakeDefault() override {}
    void TakeAnswer(const RDialogAnswer& answer) override;

  private:
    TScoreTable m_table;
    int m_newPlace = 0;
    std::string m_name;
};

// The script functions.
void highscore_set_background(int back);
void highscore_set_border(bool show);
void highscore_set_colors(int32_t back, int32_t newCol, int32_t other);
void highscore_set_font(const std::string& name, int size, int style);
void highscore_set_strings(const std::string& caption, const std::string& nobody, const std::string& escape);
void highscore_show(double score);
void highscore_show_ext(double score, int back, bool border, int32_t col1, int32_t col2,
                        const std::string& name, int size);
void highscore_add(const std::string& name, double score);
void highscore_add_current();
void highscore_clear();
int32_t highscore_value(int place);
std::string highscore_name(int place);
void draw_highscore(double x1, double y1, double x2, double y2);
