// Function_Sound_Bind: registers the sound built-ins.
//
// The rows sit in two places of the function table: the sound resource functions (sound_exists ...
// sound_delete) in the resource block after the sprites and backgrounds, and the playing functions, the
// CD functions and MCI_command in the sound block.
#pragma once

void RegisterSoundResourceFunctions();
void RegisterSoundFunctions();
