// The signed-in account and its waiting main-menu button.

#include "shell/LoginRecord.h"

#include <gtest/gtest.h>

// Drives a LoginRecord on its own through sign-in, sign-out and the single button number it can
// keep waiting. RequireLogin tells whether someone is signed in and otherwise keeps the button,
// SetLogin returns true when a button was waiting, and Logout clears both account and button.
TEST(LoginRecord, SignInAndOut) {
    LoginRecord record(nullptr);
    EXPECT_FALSE(record.IsLoggedIn());
    EXPECT_EQ(record.GetPendingButton(), -1);

    EXPECT_FALSE(record.SetLogin(L"tester", L"secret", L"1001")) << "nothing waited";
    EXPECT_TRUE(record.IsLoggedIn());
    EXPECT_EQ(record.GetName(), L"tester");
    EXPECT_EQ(record.GetPassword(), L"secret");
    EXPECT_EQ(record.GetPlayerId(), L"1001");
    EXPECT_TRUE(record.RequireLogin(105));
    EXPECT_EQ(record.GetPendingButton(), -1) << "signed in: the button is not kept";

    record.Logout();
    EXPECT_FALSE(record.IsLoggedIn());
    EXPECT_EQ(record.GetPassword(), L"");
    EXPECT_EQ(record.GetPlayerId(), L"");
}

TEST(LoginRecord, OnlyTheLaterWaitingButtonIsReplayedOnce) {
    LoginRecord record(nullptr);
    EXPECT_FALSE(record.RequireLogin(105));
    EXPECT_FALSE(record.RequireLogin(107));
    EXPECT_EQ(record.GetPendingButton(), 107);
    // The button kept here is 107, which overwrote 105. Releasing it does not depend on the name,
    // but an empty name signs nobody in.
    EXPECT_TRUE(record.SetLogin(L"", L"", L"")) << "an empty name still replays the button";
    EXPECT_FALSE(record.IsLoggedIn());
    EXPECT_EQ(record.GetPendingButton(), -1);
    EXPECT_FALSE(record.SetLogin(L"anna", L"pw", L"7")) << "replayed once only";
}

TEST(LoginRecord, SignOutDropsTheWaitingButton) {
    LoginRecord record(nullptr);
    record.RequireLogin(105);
    record.Logout();
    EXPECT_FALSE(record.SetLogin(L"anna", L"pw", L"7"));
}
