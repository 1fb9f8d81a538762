// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "ZRSharedClasses.h"

namespace {

TEST(ModuleFrame, ApplicationObjectLivesInTheLibrarysOwnState) {
    CZRSharedClassesApp& app = CZRSharedClassesApp::theApp();
    EXPECT_EQ(CZRSharedClassesApp::moduleState().m_pCurrentWinApp, &app);
    EXPECT_TRUE(app.m_appName.IsEmpty());
    // The map has no entries of its own but still chains to a base map.
    EXPECT_EQ(app.GetMessageMap()->lpEntries, nullptr);
    EXPECT_NE(app.GetMessageMap()->pBaseMap, nullptr);
}

TEST(ModuleFrame, CallersSeeTheirOwnApplicationObject) {
    EXPECT_NE(AfxGetApp(), &CZRSharedClassesApp::theApp());
    {
        CWinApp host("host");
        EXPECT_EQ(AfxGetApp(), &host);
        // The switch lasts until the enclosing brace closes, so it ends before host is destroyed
        // and the last check runs in the caller's state.
        AFX_MANAGE_STATE(&CZRSharedClassesApp::moduleState());
        EXPECT_EQ(AfxGetApp(), &CZRSharedClassesApp::theApp());
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
