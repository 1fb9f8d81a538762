// SPDX-License-Identifier: Apache-2.0
#include "mfc/Gdi.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// The live brushes by handle. Each handle is a heap token whose address is
// the handle, so handles stay unique while alive.
struct BrushRegistry {
    // Guards `live` only; creationFails is atomic and is read without it.
    std::mutex mutex;
    // The colour is kept beside the handle so that a lookup never has to dereference a handle that
    // may be dead.
    std::unordered_map<HGDIOBJ, COLORREF> live;
    std::atomic<bool> creationFails{false};
};

BrushRegistry& registry() {
    static BrushRegistry instance;
    return instance;
}

struct BrushToken {
    COLORREF color;
};

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
    BrushRegistry& brushes = registry();
    // Tested before anything is allocated, so a forced failure leaves the live count unchanged.
    if (brushes.creationFails.load()) {
        return nullptr;
    }
    auto* handle = reinterpret_cast<HGDIOBJ>(new BrushToken{color});
    std::lock_guard<std::mutex> lock(brushes.mutex);
    brushes.live.emplace(handle, color);
    return handle;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) {
        return FALSE;
    }
    BrushRegistry& brushes = registry();
    {
        std::lock_guard<std::mutex> lock(brushes.mutex);
        // Erasing under the lock decides who frees the token: of two calls with the same handle
        // only one gets past, and an unknown handle is never dereferenced.
        if (brushes.live.erase(object) == 0) {
            return FALSE;
        }
    }
    delete reinterpret_cast<BrushToken*>(object);
    return TRUE;
}

int AfxGetLiveBrushCount() {
    BrushRegistry& brushes = registry();
    std::lock_guard<std::mutex> lock(brushes.mutex);
    return static_cast<int>(brushes.live.size());
}

COLORREF AfxGetBrushColor(HBRUSH brush) {
    BrushRegistry& brushes = registry();
    std::lock_guard<std::mutex> lock(brushes.mutex);
    const auto found = brushes.live.find(brush);
    // An unknown handle gives 0, the same answer as a black brush.
    return found == brushes.live.end() ? 0 : found->second;
}

void AfxSetBrushCreationFails(bool fails) { registry().creationFails.store(fails); }

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // On FALSE the caller still owns `object`.
    if (object == nullptr || m_hObject != nullptr) {
        return FALSE;
    }
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) {
        return FALSE;
    }
    // Detach clears the member first, so a later call or the destructor finds null and does not
    // delete again.
    return ::DeleteObject(Detach());
}

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    // Checked before creating, since Attach would refuse the new brush and leave it without an
    // owner.
    if (m_hObject != nullptr) {
        return FALSE;
    }
    return Attach(::CreateSolidBrush(color));
}
