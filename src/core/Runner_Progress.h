// Runner_Progress: how the loader talks to the person waiting for the game.
//
// The loader reports each step through Progress and shows its failure messages
// through ShowMessage. Start-up installs handlers that drive the loading window
// and the message box; until then the defaults below are used (trace text on
// standard error when tracing is on, messages on standard error).
#pragma once

#include <functional>
#include <string>

// Reports that loading reached `percent` (0..100) with the step's text.
void Progress(int percent, const std::string& text);
// Shows a message box with `text` and waits for it to be closed.
void ShowMessage(const std::string& text);

using ProgressHandler = std::function<void(int percent, const std::string& text)>;
using MessageHandler = std::function<void(const std::string& text)>;
// An empty handler restores the default.
void SetProgressHandler(ProgressHandler handler);
void SetMessageHandler(MessageHandler handler);
