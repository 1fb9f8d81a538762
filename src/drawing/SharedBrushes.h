// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "drawing/MyBrush.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"

// The process-wide cache of solid brushes by colour: every request for a
// colour gets the same brush, so each colour costs one GDI brush for the life
// of the cache. The cache only grows; Destroy deletes every brush at once.
// No two cached brushes carry the same colour. The undefined colour
// UNDEFINED_LONG is no exception: it is cached like any other colour, so all
// requests for it share one brush (made from that value), which Destroy
// deletes with the rest.
//
// A brush whose GDI brush could not be created is cached without a handle
// and returned for its colour all the same.
//
// The brushes belong to the single instance; callers never delete them, and
// the pointers stay valid until Destroy. Copies share the brush objects of
// their source and never delete them. No locks: callers use the cache from
// one thread at a time.
class ZRSHARED_API CSharedBrushes {
  public:
    // An empty cache.
    CSharedBrushes();
    // Copies point to the same brush objects as their source.
    CSharedBrushes(const CSharedBrushes& other);
    CSharedBrushes& operator=(const CSharedBrushes& other);
    // Releases the list only; the brushes are not deleted.
    ~CSharedBrushes();

    // The single instance, created with an empty cache on the first call.
    static CSharedBrushes* Instance();

    // The cached brush of `color` (a COLORREF value), created on the first
    // request.
    CBrush* getBrush(int color);

    // Deletes every brush of this cache, empties it, then deletes the single
    // instance; the next Instance call starts an empty cache. Meant to be
    // called on the single instance.
    void Destroy();

  private:
    // Index in m_brushes of the brush of `color`, -1 when there is none.
    int findLocation(int color) const;

    static CSharedBrushes* _instance;

    // The cached brushes, in the order their colours were first asked for.
    Array<CMyBrush*> m_brushes;
};
