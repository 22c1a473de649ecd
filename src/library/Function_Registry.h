// Function_Registry: the registry of the game's system, kept per user in one
// key store file, and the registry routines of games.
//
// The store is $XDG_CONFIG_HOME/zandor/registry.ini (~/.config when the
// variable is unset or empty). It is an INI text: one section per key,
// "[HKEY_CURRENT_USER\Software\Zandor\123]", and one line per value,
// "name=str:text", "name=real:2.5" (17 significant digits: the exact double)
// or "name=dword:1". In key paths, value names and texts the characters % = ;
// [ ] and control characters, and blanks at either end, are written as %XX.
// Key paths and value names compare without regard to ASCII case; empty parts
// of a key path ("\\", a leading "\") are ignored. docs/platform.md describes
// the file for players.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ERegRoot { CurrentUser, LocalMachine, ClassesRoot, Users, Count };

struct RRegValue {
    enum EKind { String, Real, Dword } kind = String;
    std::string text;  // String
    double real = 0;   // Real, and Dword as a number
};

// -- the store ---------------------------------------------------------------------
std::string RegistryStorePath();  // "" when neither XDG_CONFIG_HOME nor HOME is set
// The value when its key and the value exist.
std::optional<RRegValue> RegistryGet(ERegRoot root, std::string_view key, std::string_view name);
// Writes the value (creating the key); false when the store could not be written.
bool RegistryPut(ERegRoot root, std::string_view key, std::string_view name, const RRegValue& value);
// Forgets the cached store, so the next use reads the file again (tests, a changed environment).
void RegistryReset();

// -- the game's routines --------------------------------------------------------------
// The game's own key is "\Software\Zandor\" + the game id (the loader sets it).
void RegistrySetGameId(int64_t id);
int64_t RegistryGameId();
void RegistryWriteString(std::string_view name, std::string_view text);
void RegistryWriteReal(std::string_view name, double x);
std::string RegistryReadString(std::string_view name);  // "" when missing or not a text
double RegistryReadReal(std::string_view name);         // 0 when missing or not a real
bool RegistryExists(std::string_view name);

// The same on any key below the current root (secure mode refuses the writes).
void RegistryWriteStringExt(std::string_view key, std::string_view name, std::string_view text);
void RegistryWriteRealExt(std::string_view key, std::string_view name, double x);
std::string RegistryReadStringExt(std::string_view key, std::string_view name);
double RegistryReadRealExt(std::string_view key, std::string_view name);
bool RegistryExistsExt(std::string_view key, std::string_view name);
// 0 current user, 1 local machine, 2 classes root, 3 users; anything else current user.
void RegistrySetRoot(int root);

// Secure mode as the per-user preference asks: the Boolean values "Warning"
// and then "MakerRunning" of "\Software\Zandor\Version 8.1\Preferences" must
// both be true (a dword or real other than 0). Start-up calls this once and
// hands the result to SetFileSecureMode.
bool ReadSecurePreference();
