#include "runtime/Debug_Main.h"

#include <cstdio>

namespace {
std::deque<std::string>& Messages() {
    static std::deque<std::string> messages;
    return messages;
}
}  // namespace

void Debug_AddMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::deque<std::string>& list = Messages();
    if (list.size() >= kMaxDebugMessages) list.pop_front();
    list.push_back(text);
}

const std::deque<std::string>& Debug_Messages() {
    return Messages();
}

void Debug_ClearMessages() {
    Messages().clear();
}
