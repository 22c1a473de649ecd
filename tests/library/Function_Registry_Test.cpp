/*
 * Tests the registry store, which keeps keys in an INI-style text file in the user's config
 * folder. Each section names a root and a key path, and each value is stored as a kind, a colon
 * and text in which "%" escapes encode special characters. The game functions work under a
 * per-game key chosen with RegistrySetGameId. The Ext functions take a key path below a root
 * chosen with RegistrySetRoot. RegistryReset makes the next access read the file again, so tests
 * use it to prove values reached the disk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "File_Fixture.h"
#include "core/Function_Secure.h"
#include "library/Function_Registry.h"

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;
using Registry = FileFixture;

TEST_F(Registry, StoreLivesUnderTheConfigFolder) {
    EXPECT_EQ(RegistryStorePath(), (dir / "config/zandor/registry.ini").string());
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    // With XDG_CONFIG_HOME empty, the store goes to HOME/.config/zandor/registry.ini, and a
    // relative XDG_CONFIG_HOME is ignored the same way.
    EXPECT_EQ(RegistryStorePath(), "/home/someone/.config/zandor/registry.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // only an absolute folder counts
    EXPECT_EQ(RegistryStorePath(), "/home/someone/.config/zandor/registry.ini");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(Registry, GameKeyValuesSurviveAndKeepTheirKind) {
    RegistrySetGameId(4242);
    // The value holds "=", quotes, ";", brackets, CR LF and "%", so the escaping must carry each
    // of them through the file unchanged.
    RegistryWriteString("player", "Ann = \"the best\"; [x]\r\n%20 ");
    RegistryWriteReal("score", 0.1);
    RegistryWriteReal("huge", 1e308);
    RegistryReset();  // read everything back from the file
    EXPECT_EQ(RegistryReadString("PLAYER"), "Ann = \"the best\"; [x]\r\n%20 ");
    // Reals are stored with 17 significant digits, as the text check below shows, so 0.1 reads
    // back exactly.
    EXPECT_EQ(RegistryReadReal("score"), 0.1);  // exactly
    EXPECT_EQ(RegistryReadReal("huge"), 1e308);
    // The kind is checked on reading: text asked for as a real gives 0, and a real asked for as
    // text gives "".
    EXPECT_EQ(RegistryReadReal("player"), 0);  // a text is not a real
    EXPECT_EQ(RegistryReadString("score"), "");
    EXPECT_TRUE(RegistryExists("score"));
    EXPECT_FALSE(RegistryExists("nothing"));
    EXPECT_EQ(RegistryReadString("nothing"), "");
    RegistrySetGameId(7);  // another game sees nothing of it
    // Each game id has its own section, so id 7 sees none of id 4242's values.
    EXPECT_FALSE(RegistryExists("score"));
    std::string text = Get("config/zandor/registry.ini");
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Zandor\\4242]"), std::string::npos) << text;
    EXPECT_NE(text.find("score=real:0.10000000000000001"), std::string::npos) << text;
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Registry, KeysBelowTheRoot) {
    RegistrySetRoot(0);
    // Leading, trailing and doubled backslashes in the key path are ignored, and key and value
    // names match in any case.
    RegistryWriteStringExt("\\Software\\Other\\\\Game\\", "v", "cu");
    RegistryWriteRealExt("Software\\Other\\Game", "r", 2.5);
    EXPECT_EQ(RegistryReadStringExt("software\\other\\game", "V"), "cu");
    EXPECT_EQ(RegistryReadRealExt("\\Software\\Other\\Game", "r"), 2.5);
    EXPECT_TRUE(RegistryExistsExt("Software\\Other\\Game", "r"));
    RegistrySetRoot(1);
    // Root 1 is a separate tree, and roots 99 and -1 read the value written under root 0.
    EXPECT_FALSE(RegistryExistsExt("Software\\Other\\Game", "r"));
    RegistryWriteStringExt("Software\\Other\\Game", "v", "lm");
    EXPECT_EQ(RegistryReadStringExt("Software\\Other\\Game", "v"), "lm");
    RegistrySetRoot(99);  // anything else is the current user
    EXPECT_EQ(RegistryReadStringExt("Software\\Other\\Game", "v"), "cu");
    RegistrySetRoot(-1);
    EXPECT_EQ(RegistryReadStringExt("Software\\Other\\Game", "v"), "cu");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Registry, HandWrittenAndDamagedStores) {
    Put("config/zandor/registry.ini",
        "[HKEY_CURRENT_USER\\Software\\Zandor\\1]\n"
        "ok=str:fine%3Dyes\n"
        "bad=real:12abc\n"
        "odd=blob:00\n"
        "stray=str:100%\n"
        "[HKEY_CURRENT_USER\\Software\\Zandor\\Version 8.1\\Preferences]\n"
        "Warning=dword:1\n"
        "MakerRunning=dword:1\n");
    RegistrySetGameId(1);
    // "%3D" decodes to "=", a real with trailing letters reads as 0, the unknown "blob" kind is
    // skipped, and a lone "%" at the end is kept as it is.
    EXPECT_EQ(RegistryReadString("ok"), "fine=yes");
    EXPECT_EQ(RegistryReadReal("bad"), 0);
    EXPECT_FALSE(RegistryExists("odd"));
    EXPECT_EQ(RegistryReadString("stray"), "100%");
    // The preference is true only when Warning and MakerRunning under the Preferences key both
    // hold nonzero values, and writing MakerRunning as 0 turns it false.
    EXPECT_TRUE(ReadSecurePreference());
    RegistryPut(ERegRoot::CurrentUser, "Software\\Zandor\\Version 8.1\\Preferences", "MakerRunning",
                RRegValue{RRegValue::Dword, {}, 0});
    EXPECT_FALSE(ReadSecurePreference());
    // A write keeps the rest of the file.
    RegistryWriteString("new", "n");
    RegistryReset();
    EXPECT_EQ(RegistryReadString("ok"), "fine=yes");
    EXPECT_EQ(RegistryReadString("new"), "n");
}

TEST_F(Registry, SecurePreferenceNeedsBothValues) {
    EXPECT_FALSE(ReadSecurePreference());  // no store at all
    const char* key = "\\Software\\Zandor\\Version 8.1\\Preferences";
    // The key path may start with a backslash.
    RegistryPut(ERegRoot::CurrentUser, key, "MakerRunning", RRegValue{RRegValue::Dword, {}, 1});
    EXPECT_FALSE(ReadSecurePreference());
    RegistryPut(ERegRoot::CurrentUser, key, "Warning", RRegValue{RRegValue::String, "1", 0});
    // The number kinds Dword and Real are accepted here, while a String, even "1", is not.
    EXPECT_FALSE(ReadSecurePreference());  // a text is not a Boolean
    RegistryPut(ERegRoot::CurrentUser, key, "Warning", RRegValue{RRegValue::Real, {}, 1});
    EXPECT_TRUE(ReadSecurePreference());
}

TEST_F(Registry, SecureModeRefusesFreeKeyWrites) {
    SetFileSecureMode(true);
    RegistryWriteStringExt("Software\\X", "a", "b");
    RegistryWriteRealExt("Software\\Y", "a", 1);
    EXPECT_EQ(TakeErrors(), (Errors{"In Secure mode you cannot write registry entries in Software\\X",
                                    "In Secure mode you cannot write registry entries in Software\\Y"}));
    // The refused write leaves nothing behind, while writes to the game's own key still go
    // through.
    EXPECT_FALSE(RegistryExistsExt("Software\\X", "a"));
    RegistryWriteString("own", "fine");  // the game's own key stays writable
    EXPECT_EQ(RegistryReadString("own"), "fine");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Registry, UnwritableStoreIsHarmless) {
    setenv("XDG_CONFIG_HOME", (dir / "file-not-folder").c_str(), 1);
    Put("file-not-folder", "x");
    RegistryReset();
    // A plain file sits where the config folder should be, so RegistryPut returns false and the
    // file itself is left untouched.
    EXPECT_FALSE(RegistryPut(ERegRoot::CurrentUser, "K", "v", RRegValue{RRegValue::String, "t", 0}));
    RegistryWriteReal("r", 1);
    EXPECT_EQ(Get("file-not-folder"), "x");
}
