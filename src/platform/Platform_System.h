// Platform_System: the few operating-system facilities start-up needs.
#pragma once

#include <string>

// Full path of the running executable ("" when it cannot be found).
std::string Platform_ExecutablePath();

enum class EMakeDir { Created, Exists, Failed };
// Creates one folder readable only by this user; never succeeds on an existing one.
EMakeDir Platform_MakePrivateDirectory(const std::string& path);
