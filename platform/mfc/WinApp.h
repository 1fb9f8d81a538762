// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/CString.h"
#include "mfc/PlatformExport.h"

class CWinApp;

// The state of one module of the process: above all, its application object.
// The host process has one state of its own, current unless a module switches
// to its own state; exported operations normally do not switch, so inside them
// the current application object is the caller's.
class ZRPLATFORM_API AFX_MODULE_STATE {
public:
    explicit AFX_MODULE_STATE(const char* moduleName);
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    const char* m_moduleName;
    CWinApp* m_pCurrentWinApp = nullptr;
};

// The module state current on this thread: the host's unless a module has
// switched to its own.
ZRPLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();

// The host process's own module state.
ZRPLATFORM_API AFX_MODULE_STATE* AfxGetAppModuleState();

// Switches the current module state for the lifetime of the object.
class ZRPLATFORM_API AFX_MAINTAIN_STATE {
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* newState);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

private:
    AFX_MODULE_STATE* m_pPreviousState;
};

// The guard's name carries the line, so that a nested scope may switch the
// state again without shadowing the outer guard.
#define AFX_MANAGE_STATE_NAME_(line) afxManageState_##line
#define AFX_MANAGE_STATE_NAME(line) AFX_MANAGE_STATE_NAME_(line)
#define AFX_MANAGE_STATE(pModuleState) \
    AFX_MAINTAIN_STATE AFX_MANAGE_STATE_NAME(__LINE__)(pModuleState)

// An entry of a message map; the stand-in routes no messages, so maps are
// only chained to their base.
struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;
    const void* lpEntries;
};

// The application object of a module. Constructing it makes it the current
// application object of the module state given (the current one by default);
// destroying it clears that again.
class ZRPLATFORM_API CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    CWinApp(const char* appName, AFX_MODULE_STATE& ownerState);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The materials database path that a host application object holds:
    // m_strMaterialsDBPath unless a host's class answers otherwise.
    virtual CString GetMaterialsDBPath() const;

    // The name given at construction; empty when none was given.
    CString m_appName;
    // The host's materials database path; empty when it holds none.
    CString m_strMaterialsDBPath;

protected:
    static const AFX_MSGMAP messageMap;

private:
    AFX_MODULE_STATE* m_pOwnerState;
};

// The current application object of the current module state; null when the
// module has none.
ZRPLATFORM_API CWinApp* AfxGetApp();
