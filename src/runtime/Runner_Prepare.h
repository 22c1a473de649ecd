// Runner_Prepare: what happens between loading and the first step, and the
// clean-up after the last (RemoveDataFiles, DataNew_Main).
#pragma once

// Runs the preparation steps in order; the first failing one shows its message.
bool Prepare();
