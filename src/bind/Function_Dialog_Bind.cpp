/*
 * Registers the script built-ins for message boxes, questions, input prompts, menus, splash
 * screens, information and highscore display, in six AddFunctions groups run by
 * RegisterMessageFunctions. Each row pairs a script name with a Bind<> instantiation and the
 * argument count it declares. Where a script value is shown as text, a wrapper first turns it into
 * a string through Shown, so a number passed where text is expected still displays. The message
 * background and button setters add a non-fatal run-time error when the setter reports failure,
 * and the font and charset rows drop arguments the runtime does not use.
 */
#include "bind/Function_Dialog_Bind.h"

#include <cmath>
#include <cstdio>

#include "bind/Function_Bind.h"
#include "runtime/Dialog_Chooser.h"
#include "runtime/Dialog_Info.h"
#include "runtime/Dialog_Menu.h"
#include "runtime/Dialog_Message.h"
#include "runtime/Dialog_Splash.h"
#include "runtime/Highscore_Main.h"
#include "script/Code_Error.h"

namespace {
// A number where a text is shown: an integer as such, any other with two decimals.
std::string Shown(const RValue& v) {
    // A string value passes through with no formatting.
    if (v.IsString()) return v.Text();
    // Whole numbers print without decimals: 42.0 gives "42" and -3.0 gives "-3". The 1e15 bound
    // keeps the cast inside the int64_t range, and infinities and NaN fail isfinite and fall
    // through to the formatted branch.
    if (std::isfinite(v.val) && v.val == std::floor(v.val) && std::fabs(v.val) < 1e15)
        return std::to_string(static_cast<int64_t>(v.val));
    // Every other number gets two decimals, so 0.5 gives "0.50" and 3.14159 gives "3.14"; snprintf
    // never writes past the 64-byte buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v.val);
    return buf;
}

void ShowMessageValue(const RValue& text) {
    show_message(Shown(text));
}
bool ShowQuestionValue(const RValue& text) {
    return show_question(Shown(text));
}
// All four values go through Shown, so show_message_ext(1, 2, "", 3) labels the buttons "2", ""
// and "3"; the int from show_message_ext reaches the script unchanged.
int ShowMessageExtValue(const RValue& text, const RValue& b1, const RValue& b2, const RValue& b3) {
    return show_message_ext(Shown(text), Shown(b1), Shown(b2), Shown(b3));
}
// Only the prompt is converted; the default stays a number.
int64_t GetIntegerValue(const RValue& text, double def) {
    return get_integer(Shown(text), def);
}
std::string GetStringValue(const RValue& text, const RValue& def) {
    return get_string(Shown(text), Shown(def));
}
// The script's second argument becomes the abort flag of RuntimeError.
void ShowError(const RValue& text, bool abort) {
    RuntimeError(Shown(text), abort);
}
// Which is 0, 1 or 2 for the text, button and input font rows. Name and style are accepted so each
// row keeps four arguments, but only size and colour reach MessageFont.
template <int Which>
void Font(std::string_view /*name*/, double size, int32_t color, int /*style*/) {
    MessageFont(Which, size, color);
}
// message_text_charset accepts its two arguments and has no effect.
void Charset(int /*type*/, int /*charset*/) {}
// A false result from MessageBackground, such as for an index that names no background, is
// reported as a non-fatal run-time error.
void MessageBackgroundOrError(int back) {
    if (!MessageBackground(back)) RuntimeError("Trying to set a non-existing message background", false);
}
void MessageButtonOrError(int sprite) {
    if (!MessageButton(sprite)) RuntimeError("Trying to set a non-existing message button", false);
}
int ShowMenu(const RValue& text, int def) {
    return show_menu(Shown(text), def);
}
int ShowMenuPos(int x, int y, const RValue& text, int def) {
    return show_menu_pos(x, y, Shown(text), def);
}
// A numeric name such as 7 is passed on as "7"; the score stays a double.
void HighscoreAdd(const RValue& name, double score) {
    highscore_add(Shown(name), score);
}
}  // namespace

void RegisterMessageFunctions() {
    AddFunctions({
        {"splash_set_caption", Bind<splash_set_caption>, 1},
        {"splash_set_fullscreen", Bind<splash_set_fullscreen>, 1},
        {"splash_set_size", Bind<splash_set_size>, 2},
        {"splash_set_position", Bind<splash_set_position>, 2},
        {"splash_set_adapt", Bind<splash_set_adapt>, 1},
        {"splash_set_border", Bind<splash_set_border>, 1},
        {"splash_set_top", Bind<splash_set_top>, 1},
        {"splash_set_color", Bind<splash_set_color>, 1},
        {"splash_set_main", Bind<splash_set_main>, 1},
        {"splash_set_scale", Bind<splash_set_scale>, 1},
        {"splash_set_cursor", Bind<splash_set_cursor>, 1},
        {"splash_set_interrupt", Bind<splash_set_interrupt>, 1},
        {"splash_set_stop_key", Bind<splash_set_stop_key>, 1},
        {"splash_set_close_button", Bind<splash_set_close_button>, 1},
        {"splash_set_stop_mouse", Bind<splash_set_stop_mouse>, 1},
    });
    AddFunctions({
        {"highscore_set_background", Bind<highscore_set_background>, 1},
        {"highscore_set_border", Bind<highscore_set_border>, 1},
        {"highscore_set_colors", Bind<highscore_set_colors>, 3},
        {"highscore_set_font", Bind<highscore_set_font>, 3},
        {"highscore_set_strings", Bind<highscore_set_strings>, 3},
    });
    AddFunctions({
        {"show_message", Bind<ShowMessageValue>, 1},
        {"show_question", Bind<ShowQuestionValue>, 1},
        {"show_message_ext", Bind<ShowMessageExtValue>, 4},
        {"get_integer", Bind<GetIntegerValue>, 2},
        {"get_string", Bind<GetStringValue>, 2},
        {"show_error", Bind<ShowError>, 2},
    });
    AddFunctions({
        {"message_background", Bind<MessageBackgroundOrError>, 1},
        {"message_button", Bind<MessageButtonOrError>, 1},
        {"message_text_font", Bind<Font<0>>, 4},
        {"message_button_font", Bind<Font<1>>, 4},
        {"message_input_font", Bind<Font<2>>, 4},
        {"message_text_charset", Bind<Charset>, 2},
        {"message_alpha", Bind<MessageAlpha>, 1},
        {"message_mouse_color", Bind<MessageMouseColor>, 1},
        {"message_input_color", Bind<MessageInputColor>, 1},
        {"message_position", Bind<MessagePosition>, 2},
        {"message_size", Bind<MessageSize>, 2},
        {"message_caption", Bind<MessageCaption>, 2},
    });
    AddFunctions({
        {"show_menu", Bind<ShowMenu>, 2},
        {"show_menu_pos", Bind<ShowMenuPos>, 4},
        {"get_color", Bind<get_color>, 1},
        {"get_open_filename", Bind<get_open_filename>, 2},
        {"get_save_filename", Bind<get_save_filename>, 2},
        {"get_directory", Bind<get_directory>, 1},
        {"get_directory_alt", Bind<get_directory_alt>, 2},
    });
    AddFunctions({
        {"splash_show_image", Bind<splash_show_image>, 2},
        {"splash_show_text", Bind<splash_show_text>, 2},
        {"splash_show_web", Bind<splash_show_web>, 2},
        {"splash_show_video", Bind<splash_show_video>, 2},
        {"show_image", Bind<show_image>, 3},
        {"show_video", Bind<show_video>, 3},
        {"show_text", Bind<show_text>, 4},
        {"show_info", Bind<show_info>, 0},
        {"load_info", Bind<load_info>, 1},
        {"highscore_show", Bind<highscore_show>, 1},
        {"highscore_show_ext", Bind<highscore_show_ext>, 7},
        {"highscore_add", Bind<HighscoreAdd>, 2},
        {"highscore_add_current", Bind<highscore_add_current>, 0},
        {"highscore_clear", Bind<highscore_clear>, 0},
        {"highscore_value", Bind<highscore_value>, 1},
        {"highscore_name", Bind<highscore_name>, 1},
        {"draw_highscore", Bind<draw_highscore>, 4},
    });
}
