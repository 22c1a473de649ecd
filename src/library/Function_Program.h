// Function_Program: running other programs, the game's command-line
// parameters and the environment.
//
// Programs start from an argument vector, never through a command
// interpreter: the game's argument text is split into arguments by the rules
// of the game's system (blanks separate, double quotes group, backslashes
// escape quotes) and handed over as they are, so nothing in it can run a
// second command.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Called about every 50 ms while a program is waited for; it pumps the
// window's messages. Returning false stops waiting (the window was closed).
void SetProgramWaitHook(std::function<bool()> hook);

// Starts prog with the arguments in arg in the current folder; with wait,
// returns when it has ended. "Cannot execute " + prog when it does not start.
void ExecuteProgram(std::string_view prog, std::string_view arg, bool wait);
// Opens prog as the desktop would: a program is started with arg, anything
// else (a document, a folder, a web address) goes to the desktop's opener.
void ExecuteShell(std::string_view prog, std::string_view arg);

// The argument text split as the game's system splits a command line.
std::vector<std::string> SplitArguments(std::string_view arg);

// Parameter 0 is the program's own path; 1 .. count the game arguments.
void SetGameParameters(std::string program, std::vector<std::string> args);
int ParameterCount();
std::string ParameterString(int n);  // "" outside 0 .. count

std::string EnvironmentGetVariable(std::string_view name);  // "" when undefined
