// SPDX-License-Identifier: Apache-2.0
#include "mfc/WinApp.h"

namespace {

// Built on first use, so an application object constructed during static initialization of another
// file already finds it.
AFX_MODULE_STATE& hostModuleState() {
    static AFX_MODULE_STATE state("host");
    return state;
}

// One pointer per thread, so a switch on one thread leaves the others alone. Null stands for the
// host's state.
AFX_MODULE_STATE*& currentModuleState() {
    thread_local AFX_MODULE_STATE* state = nullptr;
    return state;
}

}  // namespace

AFX_MODULE_STATE::AFX_MODULE_STATE(const char* moduleName)
    : m_moduleName(moduleName != nullptr ? moduleName : "") {}

AFX_MODULE_STATE* AfxGetModuleState() {
    AFX_MODULE_STATE* state = currentModuleState();
    return state != nullptr ? state : &hostModuleState();
}

AFX_MODULE_STATE* AfxGetAppModuleState() { return &hostModuleState(); }

// The initializer saves the raw pointer, null included, before the body overwrites it, so nested
// guards must end in reverse order to restore each state in turn.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* newState)
    : m_pPreviousState(currentModuleState()) {
    currentModuleState() = newState;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { currentModuleState() = m_pPreviousState; }

const AFX_MSGMAP CWinApp::messageMap = {nullptr, nullptr};

CWinApp::CWinApp(const char* appName) : CWinApp(appName, *AfxGetModuleState()) {}

// The state is kept by address for the destructor, which may run while another state is current;
// it must outlive this object.
CWinApp::CWinApp(const char* appName, AFX_MODULE_STATE& ownerState)
    : m_appName(appName), m_pOwnerState(&ownerState) {
    m_pOwnerState->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
    // A later application object may have taken this one's place in the state, and then its entry
    // must stay.
    if (m_pOwnerState->m_pCurrentWinApp == this) {
        m_pOwnerState->m_pCurrentWinApp = nullptr;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

const AFX_MSGMAP* CWinApp::GetMessageMap() const { return &messageMap; }

CString CWinApp::GetMaterialsDBPath() const { return m_strMaterialsDBPath; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
