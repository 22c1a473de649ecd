// Function_Multiplayer_Bind: registers the multiplayer built-ins, mplay_init_ipx
// ... mplay_ipaddress (after the input rows, before the event rows), over the
// game's multiplayer state (runtime/Multiplayer_Main).
#pragma once

void RegisterMultiplayerFunctions();
