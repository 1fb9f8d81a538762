// SPDX-License-Identifier: Apache-2.0
#include "catalogue/MaterialCommonSet.h"

#include <new>

#include "catalogue/MaterialsByName.h"
#include "catalogue/MaterialsPasswordValue.h"
#include "dbconnection/DBConnectionMngr.h"
#include "foundation/UndefinedValues.h"
#include "mfc/MessageBox.h"
#include "mfc/WinApp.h"

namespace {

// Opens, requeries and closes a DAO recordset of materials over a password-protected database
// connection that the recordset owns. Both ways of opening, by material ID or at a name, go
// through openMaterials, which reuses the open recordset when the path is unchanged and otherwise
// has reconnect build a new connection first. Query and parameter come from member state, so the
// data source and the ID are stored before the recordset is opened or requeried. DAO and
// allocation failures caught there end in a message box and a FALSE return.
const char* const kNotEnoughMemory =
    "This is not enough memory! Close some running application, and try again.";

// The materials database path when the caller gives none: the host
// application's own when the library runs inside the host, else the
// connection manager's; empty without a manager.
CString productMaterialsPath() {
    CDBConnectionMngr* manager = CDBConnectionMngr::Instance();
    if (manager == nullptr) {
        return CString();
    }
    if (manager->GetCalledFromZarnet() != 0) {
        const CWinApp* hostApp = AfxGetApp();
        return hostApp != nullptr ? hostApp->GetMaterialsDBPath() : CString();
    }
    return manager->GetMaterialsDBPath();
}

// Overwrites a text that held the password before it goes.
void wipe(CString& text) {
    // Writing a zero character does not shorten a CString, so the length holds and the loop
    // reaches the last character.
    for (int i = 0; i < text.GetLength(); ++i) {
        text.SetAt(i, '\0');
    }
}

// Replaces the connection of `materials` by a new one, opened on `path`:
// false after showing that no connection object could be made; throws
// CDaoException when the database cannot be opened.
bool reconnect(CMaterialCommonSet& materials, const CString& path) {
    // The old connection is deleted here, before the next line overwrites the only pointer this
    // class keeps to it.
    materials.closeDatabase();
    materials.m_pDatabase = new (std::nothrow) CDaoDatabase(nullptr);
    // openMaterials compares this path with the next requested one to decide whether the
    // connection can be reused.
    materials.m_strDatabasePath = path;
    if (materials.m_pDatabase == nullptr) {
        AfxMessageBox(kNotEnoughMemory, MB_OK);
        return false;
    }
    CString connect = ";DATABASE=" + path + ";PWD=" + zrcatalogue::materialsPassword() + ";";
    try {
        // The recordset is opened on it right after: its query and the check
        // of the connection read the file once.
        materials.m_pDatabase->OpenForQuery(path, FALSE, FALSE, connect);
    } catch (CDaoException*) {
        // The connect string contains the password, so it is wiped on the failing path too. The
        // bare throw passes on the same exception object, which openMaterials shows and deletes.
        wipe(connect);
        throw;
    }
    wipe(connect);
    return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMaterialCommonSet, CDaoRecordset)

CMaterialCommonSet* CMaterialCommonSet::_Instance = nullptr;

CMaterialCommonSet::CMaterialCommonSet(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase),
      m_AvailablePressure(UNDEFINED_DOUBLE),
      m_AvailableTemperature(UNDEFINED_DOUBLE),
      m_Cost(UNDEFINED_DOUBLE),
      m_MaterialID(UNDEFINED_LONG),
      m_MaterialTypeID(UNDEFINED_LONG),
      m_MaterialIDParam(0) {
    // These counts must match DoFieldExchange: 21 output columns and one parameter. Adding or
    // removing a DFX call there means changing the number here.
    m_nFields = 21;
    m_nParams = 1;
    // Open receives AFX_DAO_USE_DEFAULT_TYPE in openMaterials, so this member decides the
    // recordset type.
    m_nDefaultType = dbOpenDynaset;
}

CMaterialCommonSet::~CMaterialCommonSet() {
    closeRecordset();
    closeDatabase();
}

CString CMaterialCommonSet::GetDefaultDBName() {
    CString folder = zrdbconnection::databaseDirectory();
    // The slash is added only when it is needed: "/db" and "/db/" both give "/db/ZRMatrls.tmp",
    // while an empty folder gives the bare file name.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') {
        folder += '/';
    }
    return folder + "ZRMatrls.tmp";
}

CString CMaterialCommonSet::GetDefaultSQL() {
    static const struct {
        const char* dataSource;
        const char* query;
    } kQueries[] = {
        {"", "[QryMaterialCommonSet]"},
        {"Fenmarch Pure Components", "[qryMaterialCommonPureComponent]"},
        {"Fenmarch Inorganics", "[qryMaterialCommonInorganic]"},
        {"Fenmarch Solids", "[qryMaterialCommonSolid]"},
    };
    for (const auto& entry : kQueries) {
        if (m_strDataSource.CompareNoCase(entry.dataSource) == 0) {
            return CString(entry.query);
        }
    }
    return CString();
}

void CMaterialCommonSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[Alias]", m_Alias, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Double(pFX, "[AvailablePressure]", m_AvailablePressure, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[AvailablePressureUOM]", m_AvailablePressureUOM, 255,
             AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Double(pFX, "[AvailableTemperature]", m_AvailableTemperature, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[AvailableTemperatureUOM]", m_AvailableTemperatureUOM, 255,
             AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[CASCode]", m_CASCode, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[Class]", m_Class, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[Comments]", m_Comments, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[CompanyCode]", m_CompanyCode, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Double(pFX, "[Cost]", m_Cost, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[CostUOM]", m_CostUOM, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[DataSource]", m_DataSource, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[Description]", m_Description, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Long(pFX, "[MaterialID]", m_MaterialID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[MaterialName]", m_MaterialName, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Long(pFX, "[MaterialTypeID]", m_MaterialTypeID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[MSDSCode]", m_MSDSCode, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[PurchasingCode]", m_PurchasingCode, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[SafetyNote]", m_SafetyNote, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[SAPCode]", m_SAPCode, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, "[WhoEntered]", m_WhoEntered, 255, AFX_DAO_ENABLE_FIELD_CACHE);

    // Calls after this switch bind query parameters instead of columns, so a new column belongs
    // above it.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Long(pFX, "pMaterialID", m_MaterialIDParam, AFX_DAO_ENABLE_FIELD_CACHE);
}

CMaterialCommonSet* CMaterialCommonSet::getSharedInstance() {
    // The pointer is null before the first call and again after deleteSharedInstance, so a later
    // call builds a fresh, unconnected instance.
    if (_Instance == nullptr) {
        _Instance = new CMaterialCommonSet(nullptr);
    }
    return _Instance;
}

// openMaterialCommonSet, positioned on the first row of the name `name`
// when one is given.
namespace {

BOOL openMaterials(CMaterialCommonSet& materials, long materialID, CString databasePath,
                   const CString& dataSource, const CString* name) {
    // GetDefaultSQL chooses the query from this member, so it must be set before either open call
    // below.
    materials.m_strDataSource = dataSource;
    if (databasePath.IsEmpty()) {
        databasePath = productMaterialsPath();
    }
    try {
        // An equal path is not enough, because closeRecordset leaves m_strDatabasePath set. The
        // comparison respects case, so a path differing only in case reconnects.
        const bool sameConnection =
            materials.IsOpen() && databasePath.Compare(materials.m_strDatabasePath) == 0;
        // reconnect runs only when the connection cannot be reused, and it has already shown its
        // message when it returns false.
        if (!sameConnection && !reconnect(materials, databasePath)) {
            return FALSE;
        }
        // The query takes its parameter from this member when it runs, so the assignment must
        // precede all four branches.
        materials.m_MaterialIDParam = materialID;
        if (sameConnection && name != nullptr) {
            // The member's address tells the recordset which bound column to match, as in the
            // IsFieldNull calls below.
            materials.RequeryAtFirstMatch(&materials.m_MaterialName, *name);
        } else if (sameConnection) {
            materials.Requery();
        } else if (name != nullptr) {
            materials.OpenAtFirstMatch(AFX_DAO_USE_DEFAULT_TYPE, materials.GetDefaultSQL(),
                                       &materials.m_MaterialName, *name);
        } else {
            materials.Open(AFX_DAO_USE_DEFAULT_TYPE, materials.GetDefaultSQL(), 0);
        }
        return TRUE;
    } catch (CDaoException* e) {
        // The description belongs to the exception, so it is shown before Delete releases it.
        AfxMessageBox(e->m_pErrorInfo->m_strDescription, MB_OK);
        e->Delete();
    } catch (const std::bad_alloc&) {
        // reconnect handles a failed allocation of the connection object itself; a bad_alloc
        // thrown by other work in the try block arrives here.
        AfxMessageBox(kNotEnoughMemory, MB_OK);
    }
    return FALSE;
}

}  // namespace

namespace zrcatalogue {

BOOL openMaterialCommonSetAtName(CMaterialCommonSet& materials, const CString& name) {
    return openMaterials(materials, -1, CString(), CString(), &name);
}

}  // namespace zrcatalogue

BOOL CMaterialCommonSet::openMaterialCommonSet(long materialID, CString databasePath,
                                               CString dataSource) {
    return openMaterials(*this, materialID, databasePath, dataSource, nullptr);
}

void CMaterialCommonSet::closeRecordset() {
    if (IsOpen()) {
        Close();
    }
}

void CMaterialCommonSet::closeDatabase() {
    // Clearing the pointer makes a repeated call harmless, as when the destructor follows
    // deleteSharedInstance.
    if (m_pDatabase != nullptr) {
        if (m_pDatabase->IsOpen()) {
            m_pDatabase->Close();
        }
        delete m_pDatabase;
        m_pDatabase = nullptr;
    }
}

void CMaterialCommonSet::deleteSharedInstance() {
    closeRecordset();
    closeDatabase();
    // This may delete the very object the method runs on, so only the static pointer is touched
    // afterwards. Pointers that callers obtained from getSharedInstance dangle from here on.
    delete _Instance;
    _Instance = nullptr;
}

long CMaterialCommonSet::getMaterialID() {
    return IsFieldNull(&m_MaterialID) ? UNDEFINED_LONG : m_MaterialID;
}

CString CMaterialCommonSet::getMaterialName() {
    return IsFieldNull(&m_MaterialName) ? CString() : m_MaterialName;
}
