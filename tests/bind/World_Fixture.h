// A small world built in memory: objects with code events, rooms with placed
// instances, time lines and triggers; the game is played in-process and the
// game's `log(...)` calls are collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Action_Class.h"
#include "runtime/Run_Input.h"

namespace worldtest {

// The lines the game logged with log(a, b, ...) (values joined by spaces).
std::vector<std::string>& Log();

class WorldTest : public ::testing::Test {
  public:
    // Input injected before each step: called with the step number (0-based).
    using InputScript = void (*)(int step, RInputState& state);

  protected:
    void SetUp() override;
    void TearDown() override;

    int AddObject(const std::string& name, int parent = -1);
    // Appends a code action to an object's event.
    void On(int object, int type, int number, const std::string& code);
    // Appends any action to an object's event.
    void OnAction(int object, int type, int number, const CAction& action);
    int AddRoom(const std::string& name, const std::vector<std::pair<int, std::string>>& instances = {},
                const std::string& code = "", bool persistent = false);
    int AddTimeLine(const std::string& name, const std::vector<std::pair<int, std::string>>& moments);
    int AddTrigger(const std::string& name, const std::string& condition, int moment);

    // Prepares everything and plays `steps` steps; false when preparation
    // failed or the game ended by a fatal error.
    bool Play(int steps);

    void SetInput(InputScript script);
};

// A code action, a question code action, a function action and the plain kinds.
CAction Code(const std::string& code);
CAction Question(const std::string& code, bool isnot = false);
CAction Kind(int kind, const std::string& arg0 = "");

}  // namespace worldtest
