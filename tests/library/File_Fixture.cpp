/*
 * Gives each file test a fresh scratch folder as the current folder and a private registry store,
 * then undoes all of it afterwards. SetUp changes the folder and the config variable before
 * resetting the registry so the registry's store lands inside the scratch folder; TearDown closes
 * every open file, ini and search table while still inside that folder, then restores the
 * environment and the old folder before deleting the scratch tree.
 */
#include "File_Fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Directory.h"
#include "library/Function_File.h"
#include "library/Function_Ini.h"
#include "library/Function_Registry.h"

namespace fs = std::filesystem;

void FileFixture::SetUp() {
    oldDir = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zandor_files_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so `pattern` then holds the
    // created folder's name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::current_path(dir);
    // The registry store must never be the real user's one.
    if (const char* c = std::getenv("XDG_CONFIG_HOME")) {
        hadConfig = true;
        oldConfig = c;
    }
    fs::create_directories(dir / "config");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    RegistryReset();
    RegistrySetRoot(0);
    RegistrySetGameId(0);
    SetFileErrorRoutine([this](const std::string& m) { errors.push_back(m); });
    SetFileSecureMode(false);
}

void FileFixture::TearDown() {
    FileCloseAll();
    IniClose();
    FileFindClose();
    RegistryReset();
    SetFileSecureMode(false);
    SetFileErrorRoutine(nullptr);
    if (hadConfig) {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    fs::current_path(oldDir);
    std::error_code ec;
    // Restores the owner's write and search bits first, because tests remove permissions and
    // remove_all could not clear such entries; the error code keeps any failure from throwing out
    // of TearDown.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

void FileFixture::Put(const std::string& name, const std::string& bytes) {
    fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string FileFixture::Get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> FileFixture::TakeErrors() {
    std::vector<std::string> e;
    // Swapping leaves `errors` empty, so each call returns only what was reported since the last
    // one.
    e.swap(errors);
    return e;
}
