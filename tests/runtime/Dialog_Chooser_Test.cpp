// The popup menu and the choosers, driven by injected input and headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "Dialog_TestSupport.h"
#include "runtime/Dialog_Chooser.h"
#include "runtime/Dialog_Menu.h"

namespace {
// Key codes of Enter and Escape as the form driver takes them.
constexpr int kEnter = 13, kEscape = 27;

TEST(Menu, SeparatorsTakeNoNumber) {
    EXPECT_EQ(MenuItems("A|-|B"), (std::vector<std::string>{"A", "-", "B"}));
    EXPECT_EQ(MenuItems(""), (std::vector<std::string>{""}));
    // Even a string of 100000 separators yields at most 4096 items.
    EXPECT_LE(MenuItems(std::string(100000, '|')).size(), 4096u);

    CMenuForm form;
    form.Prepare("A|-|B", 10, 10, 7);
    TFormDriver drive(form);
    // Separators take no number, so B, the third entry, is item 1 and its button id ends in ##1.
    ASSERT_TRUE(drive.Click("B##1"));
    EXPECT_TRUE(drive.Done());
    EXPECT_EQ(form.Result(), 1);

    // The same form can be prepared again. Escape then gives the default passed as the last
    // argument, 7.
    form.Prepare("A|-|B", 10, 10, 7);
    TFormDriver dismiss(form);
    dismiss.Key(kEscape);
    EXPECT_TRUE(dismiss.Done());
    EXPECT_EQ(form.Result(), 7);
}

TEST(Menu, HeadlessGivesTheDefaultOrTheQueuedItem) {
    Dialog_ClearAnswers();
    EXPECT_EQ(show_menu("A|-|B", 5), 5);
    // A queued answer counts numbered items from 1, so 2 picks B and returns 1. A 3 names no item,
    // so the default comes back.
    Dialog_QueueAnswer({2, ""});
    EXPECT_EQ(show_menu_pos(0, 0, "A|-|B", 5), 1);
    Dialog_QueueAnswer({3, ""});  // no third item: dismissed
    EXPECT_EQ(show_menu("A|-|B", 5), 5);
}

TEST(Chooser, HeadlessDefaultsAndQueuedAnswers) {
    Dialog_ClearAnswers();
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(get_color(0x123456), 0x123456);
    EXPECT_EQ(get_open_filename("All|*.*", ""), "");
    // Headless with nothing queued, each chooser returns its default: the colour as given, no open
    // file, the save name made absolute, and the current directory when none is given.
    EXPECT_EQ(get_save_filename("", "a.txt"), ChooserAbsolute("a.txt"));
    EXPECT_EQ(get_directory(""), here);
    Dialog_QueueAnswer({1, "255"});
    EXPECT_EQ(get_color(0), 255);
    Dialog_QueueAnswer({0, ""});
    EXPECT_EQ(get_color(0), -1);
    Dialog_QueueAnswer({1, "/tmp/x/../y.txt"});
    // A chosen path is normalised, so /tmp/x/../y.txt becomes /tmp/y.txt. A cancelled answer gives
    // an empty string even when a path is queued.
    EXPECT_EQ(get_open_filename("", ""), "/tmp/y.txt");
    Dialog_QueueAnswer({0, "/tmp"});
    EXPECT_EQ(get_directory_alt("Pick", "/"), "");
}

TEST(Chooser, TypedPathAndCancel) {
    CChooserForm form;
    form.Prepare(CChooserForm::SaveFile, "Save", "", 0);
    TFormDriver drive(form);
    // Enter accepts the typed text as it stands, without making it absolute.
    drive.Type("out.txt");
    drive.Key(kEnter);
    EXPECT_TRUE(drive.Done());
    EXPECT_TRUE(form.Accepted());
    EXPECT_EQ(form.Path(), "out.txt");

    form.Prepare(CChooserForm::Color, "Color", "", 77);
    TFormDriver cancel(form);
    ASSERT_TRUE(cancel.Click("Cancel"));
    EXPECT_FALSE(form.Accepted());
}
}  // namespace
