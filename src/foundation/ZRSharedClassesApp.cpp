// SPDX-License-Identifier: Apache-2.0
#include "foundation/ZRSharedClassesApp.h"

const AFX_MSGMAP CZRSharedClassesApp::messageMap = {&CWinApp::messageMap, nullptr};

AFX_MODULE_STATE& CZRSharedClassesApp::moduleState() {
    static AFX_MODULE_STATE state("ZRSharedClasses");
    return state;
}

CZRSharedClassesApp::CZRSharedClassesApp() : CWinApp(nullptr, moduleState()) {}

CZRSharedClassesApp::~CZRSharedClassesApp() = default;

const AFX_MSGMAP* CZRSharedClassesApp::GetMessageMap() const { return &messageMap; }

namespace {

// What the platform's start-up does for such a library: the application
// object first, then its standard initialisation in the library's own state;
// at unload its exit, then the object goes.
struct ModuleFrame {
    CZRSharedClassesApp app;

    ModuleFrame() {
        AFX_MANAGE_STATE(&CZRSharedClassesApp::moduleState());
        app.InitInstance();
    }
    ~ModuleFrame() {
        AFX_MANAGE_STATE(&CZRSharedClassesApp::moduleState());
        app.ExitInstance();
    }
};

ModuleFrame& moduleFrame() {
    static ModuleFrame frame;
    return frame;
}

// Constructed while the library is loaded, before any exported call.
[[maybe_unused]] ModuleFrame& loadedFrame = moduleFrame();

}  // namespace

CZRSharedClassesApp& CZRSharedClassesApp::theApp() { return moduleFrame().app; }
