// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"

// The process-wide global parameters through which the product's modules
// share two IDs: the parent step ID and the ID of the operation being edited.
// The library itself never reads or writes them. The single instance is
// created by the first Instance call, with both IDs 0, and lives until
// Destroy; nothing removes it when the library is unloaded. No locks: callers
// use it from one thread at a time.
class ZRSHARED_API CZRGlobalParams {
  public:
    // The single instance, created with both IDs 0 on the first call.
    static CZRGlobalParams* Instance();

    // Deletes the single instance, if there is one, whatever object it is
    // called on; the next Instance call creates a fresh one.
    void Destroy();

    void SetParentStepID(long parentStepID);
    long GetParentStepID() const;
    void SetEditedOpID(long editedOpID);
    long GetEditedOpID() const;

    // Copies both IDs.
    CZRGlobalParams& operator=(const CZRGlobalParams& other);

  protected:
    // Only Instance creates the object and only Destroy removes it.
    CZRGlobalParams();
    ~CZRGlobalParams();

  private:
    static CZRGlobalParams* _Instance;

    long m_parentStepID;
    long m_editedOpID;
};
