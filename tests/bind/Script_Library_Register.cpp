// Puts the bound library units into the function table of this test program,
// so that case files and tests can call them by name, and gives every test a
// fresh set of data structures (ids from 0, the default precision).
//
// Registration runs when the test program starts (before any test, after every
// static initialiser); Reset() in Script_TestSupport adds its own test
// built-ins on first use, after these rows.
#include <gtest/gtest.h>

#include "bind/Function_Register.h"
#include "library/Support_Data_Structures.h"

namespace {
class CLibraryListener : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { RegisterAllFunctions(); }
    void OnTestStart(const testing::TestInfo&) override {
        DS_ClearAll();
        DS_SetPrecision(0.00000001);
    }
};

const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CLibraryListener);
    return true;
}();
}  // namespace
