// Function_Text_Bind: registers the text built-ins (draw_set_font ...
// draw_text_ext_transformed_color, after window_handle) and the font resource
// built-ins (font_exists ... font_delete, after the backgrounds).
#pragma once

void RegisterTextFunctions();
void RegisterFontFunctions();
