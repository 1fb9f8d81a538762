// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"
#include "mfc/WinApp.h"

// The library's application object. Exactly one exists: it is constructed,
// in the library's own module state, when the library is loaded, and it is
// destroyed when the library is unloaded. The library's exported operations
// never switch to that state, so inside them the current application object
// is the caller's.
class ZRSHARED_API CZRSharedClassesApp : public CWinApp {
public:
    CZRSharedClassesApp();
    ~CZRSharedClassesApp() override;

    const AFX_MSGMAP* GetMessageMap() const override;

    // The one instance, constructed at load.
    static CZRSharedClassesApp& theApp();

    // The library's own module state, in which its application object lives.
    static AFX_MODULE_STATE& moduleState();

private:
    static const AFX_MSGMAP messageMap;
};
