// Function_Text_Bind: the text and font built-ins, whose routines are in
// runtime/Font_Main.
#include "bind/Function_Text_Bind.h"

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Text.h"
#include "runtime/Font_Main.h"
#include "script/Code_Error.h"

namespace {
bool SpriteExists(int ind) {
    // A sprite exists when the game data's sprite list holds index `ind`.
    return GameData().sprites.Exists(ind);
}

// The routine when the resource that argument `arg` names exists; else the error.
template <TRoutine Routine, bool (*Exists)(int), int arg, const char* message>
void IfExists(RValue& r, CInstance* self, CInstance* other, int argc, const RValue* args) {
    // The resource index is the argument rounded as ArgInt rounds it. `message` is a template
    // argument, so each text must be a named constant array like those below, because a string
    // literal cannot be a template argument.
    if (!Exists(ArgInt(ArgAt(argc, args, arg)))) {
        RuntimeError(message, false);
        return;
    }
    Routine(r, self, other, argc, args);
}

constexpr char kFromSprite[] = "Trying to create font from non-existing sprite.";
constexpr char kReplace[] = "Trying to replace non-existing font.";
constexpr char kReplaceFromSprite[] = "Trying to replace font from non-existing sprite.";
constexpr char kDelete[] = "Trying to delete non-existing font.";
}  // namespace

void RegisterTextFunctions() {
    // Every text function is bound directly, with no check that the current font exists.
    AddFunctions({
        {"draw_set_font", Bind<draw_set_font>, 1},
        {"draw_set_halign", Bind<draw_set_halign>, 1},
        {"draw_set_valign", Bind<draw_set_valign>, 1},
        {"string_width", Bind<string_width>, 1},
        {"string_height", Bind<string_height>, 1},
        {"string_width_ext", Bind<string_width_ext>, 3},
        {"string_height_ext", Bind<string_height_ext>, 3},
        {"draw_text", Bind<draw_text>, 3},
        {"draw_text_ext", Bind<draw_text_ext>, 5},
        {"draw_text_transformed", Bind<draw_text_transformed>, 6},
        {"draw_text_ext_transformed", Bind<draw_text_ext_transformed>, 8},
        {"draw_text_color", Bind<draw_text_color>, 8},
        {"draw_text_ext_color", Bind<draw_text_ext_color>, 10},
        {"draw_text_transformed_color", Bind<draw_text_transformed_color>, 11},
        {"draw_text_ext_transformed_color", Bind<draw_text_ext_transformed_color>, 13},
    });
}

void RegisterFontFunctions() {
    // font_name and font_get_name share one routine. In font_replace_sprite the outer IfExists
    // checks the font (argument 0) before the inner one checks the sprite (argument 1). So when
    // both are missing, only "Trying to replace non-existing font." is reported. font_exists
    // serves both as a script function and as the existence test for replace and delete.
    AddFunctions({
        {"font_exists", Bind<font_exists>, 1},
        {"font_name", Bind<font_get_name>, 1},
        {"font_get_name", Bind<font_get_name>, 1},
        {"font_get_fontname", Bind<font_get_fontname>, 1},
        {"font_get_size", Bind<font_get_size>, 1},
        {"font_get_bold", Bind<font_get_bold>, 1},
        {"font_get_italic", Bind<font_get_italic>, 1},
        {"font_get_first", Bind<font_get_first>, 1},
        {"font_get_last", Bind<font_get_last>, 1},
        {"font_add", Bind<font_add>, 6},
        {"font_add_sprite", IfExists<Bind<font_add_sprite>, SpriteExists, 0, kFromSprite>, 4},
        {"font_replace", IfExists<Bind<font_replace>, font_exists, 0, kReplace>, 7},
        {"font_replace_sprite",
         IfExists<IfExists<Bind<font_replace_sprite>, SpriteExists, 1, kReplaceFromSprite>, font_exists, 0,
                  kReplace>,
         5},
        {"font_delete", IfExists<Bind<font_delete>, font_exists, 0, kDelete>, 1},
    });
}
