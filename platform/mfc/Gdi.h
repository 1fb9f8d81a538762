// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/PlatformExport.h"

// Drawing objects of the platform, as far as solid brushes go. A handle is an
// opaque token that the stand-in keeps track of, so that tests can count the
// brushes alive and see each one created and deleted.
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBRUSH;

// Creates a solid brush of a colour; null when creation fails.
ZRPLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);

// Deletes a drawing object; FALSE for a null or unknown handle.
ZRPLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Number of brush handles created and not yet deleted.
ZRPLATFORM_API int AfxGetLiveBrushCount();

// The colour a live brush was created with; 0 for a null or unknown handle.
ZRPLATFORM_API COLORREF AfxGetBrushColor(HBRUSH brush);

// For tests: while set, CreateSolidBrush fails and returns null.
ZRPLATFORM_API void AfxSetBrushCreationFails(bool fails);

// Owner of one drawing object handle; destroying it deletes the handle.
class ZRPLATFORM_API CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Takes ownership of a handle; FALSE for a null handle or when the object
    // owns one already.
    BOOL Attach(HGDIOBJ object);
    // Gives up ownership of the handle, which the caller then owns.
    HGDIOBJ Detach();
    // Deletes the owned handle; FALSE when there is none.
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class ZRPLATFORM_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Creates a solid brush of the colour at once.
    explicit CBrush(COLORREF color);

    // Creates a solid brush of the colour; FALSE when creation fails or the
    // object owns a handle already.
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return m_hObject; }  // NOLINT(google-explicit-constructor)
};
