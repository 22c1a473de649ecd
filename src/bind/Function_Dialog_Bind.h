// Function_Dialog_Bind: the message box built-ins, show_message ... message_caption
// (after the highscore settings, which are not yet there).
#pragma once

void RegisterMessageFunctions();
