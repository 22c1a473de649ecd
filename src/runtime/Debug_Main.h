// Debug_Main: what the debug window keeps while a game runs in debug mode.
//
// So far its messages list: show_debug_message appends a line, which is also
// written to standard error. The list keeps the latest kMaxDebugMessages lines.
#pragma once

#include <deque>
#include <string>

constexpr size_t kMaxDebugMessages = 10000;

void Debug_AddMessage(const std::string& text);
const std::deque<std::string>& Debug_Messages();
void Debug_ClearMessages();
