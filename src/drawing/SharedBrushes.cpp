// SPDX-License-Identifier: Apache-2.0
#include "drawing/SharedBrushes.h"

// Keeps the brushes in a plain list that is searched from the front, so a lookup takes time in
// proportion to the number of colours cached.
CSharedBrushes* CSharedBrushes::_instance = nullptr;

CSharedBrushes::CSharedBrushes() = default;

CSharedBrushes::CSharedBrushes(const CSharedBrushes& other) : m_brushes(other.m_brushes) {}

CSharedBrushes& CSharedBrushes::operator=(const CSharedBrushes& other) {
    m_brushes = other.m_brushes;
    return *this;
}

CSharedBrushes::~CSharedBrushes() = default;

CSharedBrushes* CSharedBrushes::Instance() {
    if (_instance == nullptr) {
        _instance = new CSharedBrushes();
    }
    return _instance;
}

int CSharedBrushes::findLocation(int color) const {
    for (int i = 0; i < m_brushes.getSize(); ++i) {
        if (m_brushes[i]->m_color == color) {
            return i;
        }
    }
    return -1;
}

CBrush* CSharedBrushes::getBrush(int color) {
    int location = findLocation(color);
    if (location < 0) {
        CMyBrush* brush = new CMyBrush(color);
        // Without a GDI brush the object stays without a handle; it is
        // cached all the same.
        brush->CreateSolidBrush(static_cast<COLORREF>(color));
        m_brushes.add(brush);
        // The new brush was added at the end, so its index is the size less one: 0 for the first
        // colour.
        location = m_brushes.getSize() - 1;
    }
    return m_brushes[location];
}

void CSharedBrushes::Destroy() {
    for (int i = 0; i < m_brushes.getSize(); ++i) {
        delete m_brushes[i];
    }
    // The list is emptied while this object still exists: called on the single instance, the
    // delete below ends the object itself, and only the static pointer is touched after that.
    m_brushes.removeAll();
    if (_instance != nullptr) {
        delete _instance;
        _instance = nullptr;
    }
}
