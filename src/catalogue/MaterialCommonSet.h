// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dao/DaoRecordset.h"
#include "foundation/ZRExport.h"
#include "mfc/AfxTypes.h"
#include "mfc/CString.h"

// The library's view of the materials database: a recordset over one of its
// stored queries, one row per material, filtered by a material ID (-1 for
// every material). One process-wide instance serves the material lookups.
// The recordset owns its connection: openMaterialCommonSet makes it,
// closeDatabase and the destructor close and delete it.
class ZRSHARED_API CMaterialCommonSet : public CDaoRecordset {
  public:
    // The library constructs with null: openMaterialCommonSet connects.
    explicit CMaterialCommonSet(CDaoDatabase* pDatabase = nullptr);

    DECLARE_DYNAMIC(CMaterialCommonSet)

    // Closes the recordset when it is open, then closes and deletes the
    // connection.
    ~CMaterialCommonSet() override;

    // "ZRMatrls.tmp" in the product's database folder.
    CString GetDefaultDBName() override;
    // The stored query chosen by m_strDataSource, without regard to case:
    // empty chooses "[QryMaterialCommonSet]", the three named data sources
    // their own queries, anything else the empty text.
    CString GetDefaultSQL() override;
    // The 21 columns, then the parameter "pMaterialID".
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // The shared instance, created with no connection on the first call.
    static CMaterialCommonSet* getSharedInstance();

    // Opens on the rows of the material (all for -1) in the database at
    // `databasePath` (empty: the path the connection manager or the host
    // gives), through the query of `dataSource`, positioned on the first
    // row. When the recordset is open on the same path it only requeries,
    // with the query it was opened with; otherwise it reconnects. FALSE after
    // the failure has been shown in a message box.
    BOOL openMaterialCommonSet(long materialID, CString databasePath, CString dataSource);

    // Closes the recordset when it is open; the connection stays, but the
    // next openMaterialCommonSet reconnects.
    void closeRecordset();
    // Closes the connection when it is open, deletes it, clears the pointer.
    void closeDatabase();
    // closeRecordset, closeDatabase, then deletes the shared instance.
    void deleteSharedInstance();

    // The current row's material ID; UNDEFINED_LONG when the column is NULL.
    long getMaterialID();
    // The current row's material name; empty when the column is NULL.
    CString getMaterialName();

    CString m_strDatabasePath;
    CString m_strDataSource;

    CString m_Alias;
    double m_AvailablePressure;
    CString m_AvailablePressureUOM;
    double m_AvailableTemperature;
    CString m_AvailableTemperatureUOM;
    CString m_CASCode;
    CString m_Class;
    CString m_Comments;
    CString m_CompanyCode;
    double m_Cost;
    CString m_CostUOM;
    CString m_DataSource;
    CString m_Description;
    long m_MaterialID;
    CString m_MaterialName;
    long m_MaterialTypeID;
    CString m_MSDSCode;
    CString m_PurchasingCode;
    CString m_SafetyNote;
    CString m_SAPCode;
    CString m_WhoEntered;

    long m_MaterialIDParam;

  private:
    // Releases the instance that exists now, whichever pointer was kept.
    friend class CSharedDatasetPtrs;

    static CMaterialCommonSet* _Instance;
};
