// SPDX-License-Identifier: Apache-2.0
#include "mfc/WinApp.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks which module state and which application object are current. AFX_MANAGE_STATE switches
// the state of the calling thread until the enclosing scope ends. A CWinApp enters itself in one
// state, the host's unless another is given, and leaves it when destroyed. AfxGetApp() answers
// from the current state, so the same call gives different objects inside and outside a switch.
// The tests share the host's state, so each has to leave it without an application object.
TEST(WinApp, TheHostStateIsCurrentUnlessAModuleSwitches) {
    AFX_MODULE_STATE* host = AfxGetAppModuleState();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(AfxGetModuleState(), host);
    AFX_MODULE_STATE own("own");
    {
        AFX_MANAGE_STATE(&own);
        EXPECT_EQ(AfxGetModuleState(), &own);
        EXPECT_EQ(AfxGetAppModuleState(), host);
        {
            AFX_MODULE_STATE inner("inner");
            // The state is declared before the switch, so it is destroyed after the switch has
            // been undone.
            AFX_MANAGE_STATE(&inner);
            EXPECT_EQ(AfxGetModuleState(), &inner);
        }
        EXPECT_EQ(AfxGetModuleState(), &own);
        AFX_MODULE_STATE* seenElsewhere = nullptr;
        // join() comes before the check, so the other thread's write is complete when it is read.
        std::thread([&seenElsewhere] { seenElsewhere = AfxGetModuleState(); }).join();
        EXPECT_EQ(seenElsewhere, host) << "each thread has its own current state";
    }
    EXPECT_EQ(AfxGetModuleState(), host);
    EXPECT_STREQ(own.m_moduleName, "own");
}

TEST(WinApp, AnApplicationObjectIsCurrentInItsStateWhileItLives) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app("host application");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetAppModuleState()->m_pCurrentWinApp, &app);
        EXPECT_EQ(app.m_appName, "host application");
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinApp, AModulesApplicationObjectIsSeenOnlyInItsOwnState) {
    AFX_MODULE_STATE moduleState("module");
    CWinApp host;
    {
        CWinApp moduleApp(nullptr, moduleState);
        EXPECT_TRUE(moduleApp.m_appName.IsEmpty());
        EXPECT_EQ(AfxGetApp(), &host);
        {
            AFX_MANAGE_STATE(&moduleState);
            EXPECT_EQ(AfxGetApp(), &moduleApp);
        }
        EXPECT_EQ(AfxGetApp(), &host);
    }
    EXPECT_EQ(moduleState.m_pCurrentWinApp, nullptr);
    EXPECT_EQ(AfxGetApp(), &host);
}

TEST(WinApp, StandardInitialisationAndExitSucceed) {
    AFX_MODULE_STATE moduleState("module");
    CWinApp app(nullptr, moduleState);
    EXPECT_EQ(app.InitInstance(), TRUE);
    EXPECT_EQ(app.ExitInstance(), 0);
    // The map has neither a base nor entries, so a walk along pBaseMap ends here.
    ASSERT_NE(app.GetMessageMap(), nullptr);
    EXPECT_EQ(app.GetMessageMap()->pBaseMap, nullptr);
    EXPECT_EQ(app.GetMessageMap()->lpEntries, nullptr);
}

}  // namespace
