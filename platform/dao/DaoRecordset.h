// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "dao/DaoDatabase.h"
#include "dao/DaoException.h"
#include "dao/DaoExport.h"
#include "dao/RuntimeClass.h"
#include "mfc/AfxTypes.h"
#include "mfc/CString.h"

// Open types and options of a recordset.
#define AFX_DAO_USE_DEFAULT_TYPE (-1)
#define dbOpenTable 1
#define dbOpenDynaset 2
#define dbOpenSnapshot 4

// Binding options of the field exchange functions.
#define AFX_DAO_DISABLE_FIELD_CACHE 0x00u
#define AFX_DAO_ENABLE_FIELD_CACHE 0x01u
#define AFX_DAO_TEXT_DEFAULT_SIZE 255

class CDaoRecordset;

// Carries one pass of a recordset's DoFieldExchange: the recordset learns
// the columns and parameters that the member variables stand for. The field
// type set last tells whether the DFX_ calls that follow name output columns
// or named parameters.
class ZRDAO_API CDaoFieldExchange {
  public:
    enum FieldType { none = 0, outputColumn = 1, param = 2 };

    // Kinds of value a member variable holds.
    enum ValueKind { textValue, doubleValue, longValue };

    explicit CDaoFieldExchange(CDaoRecordset* recordset) : m_prs(recordset) {}

    void SetFieldType(UINT fieldType) { m_nFieldType = fieldType; }

    // Called by the DFX_ functions: the member at `value` stands for the
    // column or parameter `name`.
    void exchange(const char* name, ValueKind kind, void* value);

    UINT m_nFieldType = none;
    CDaoRecordset* m_prs;
};

// Output column or parameter `name` bound to a text, double or long member.
// A column's brackets ("[Alias]") are optional; a parameter is named as the
// query names it, without its prefix. The size and the options are accepted
// as hints: texts are never cut, and every field's value is kept.
ZRDAO_API void DFX_Text(CDaoFieldExchange* pFX, LPCTSTR name, CString& value,
                        int preAllocSize = AFX_DAO_TEXT_DEFAULT_SIZE,
                        DWORD bindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
ZRDAO_API void DFX_Double(CDaoFieldExchange* pFX, LPCTSTR name, double& value,
                          DWORD bindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
ZRDAO_API void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR name, long& value,
                        DWORD bindOptions = AFX_DAO_ENABLE_FIELD_CACHE);

// The rows of a stored query of a database, bound to member variables of a
// derived class. Opening runs the query once and keeps its rows, so no lock
// on the file stays held while the recordset is open; Requery runs it again
// with the parameters' current values. A derived class sets m_nFields and
// m_nParams to the numbers of columns and parameters its DoFieldExchange
// binds.
class ZRDAO_API CDaoRecordset {
  public:
    // The recordset works on `database`, which it does not own. Without one,
    // Open makes its own connection to GetDefaultDBName() and Close drops it.
    explicit CDaoRecordset(CDaoDatabase* database = nullptr);

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Closes the recordset when it is open.
    virtual ~CDaoRecordset();

    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // The database the recordset opens on when it was given none.
    virtual CString GetDefaultDBName();
    // The query Open runs when it is given none.
    virtual CString GetDefaultSQL();
    // Binds the member variables to columns and parameters.
    virtual void DoFieldExchange(CDaoFieldExchange* pFX);

    // Runs a stored query of the database: `sql` names it, in brackets or
    // without ("[QryName]"); null or empty runs GetDefaultSQL(). Parameters
    // are bound by name from the members DoFieldExchange binds as params.
    // Positions on the first row. An open recordset is closed first. Throws
    // CDaoException when the database is not open, the query is not stored
    // in the database, cannot run, would change the database, lacks a bound
    // column or has a parameter without a binding; the recordset then stays
    // closed.
    virtual void Open(int openType = AFX_DAO_USE_DEFAULT_TYPE, LPCTSTR sql = nullptr,
                      int options = 0);
    // Runs the query of the last Open again with the parameters' current
    // values and positions on the first row. Throws CDaoException when the
    // recordset is not open or the query fails; it then has no current row.
    virtual void Requery();
    // Forgets the rows; nothing when the recordset is closed.
    virtual void Close();

    // Open and Requery, positioned instead on the first row whose text column
    // bound to the member at `field` equals `text` without regard to ASCII
    // case (a NULL column reads as the empty text): the row that MoveNext
    // from the first row would reach first; no current row when none
    // matches. Where the query is one of the materials layout's own stored
    // queries, run for every material, the row is found through SQL on the
    // name index without reading the others, and the rows after it are read
    // when MoveNext first needs them. Throw as Open and Requery do.
    void OpenAtFirstMatch(int openType, LPCTSTR sql, const CString* field, const CString& text);
    void RequeryAtFirstMatch(const CString* field, const CString& text);

    BOOL IsOpen() const;
    // True when there is no current row: after the last row, or for no rows.
    BOOL IsEOF() const;
    // Moves to the next row. Throws CDaoException when there is no current
    // row.
    void MoveNext();
    // Whether the column bound to the member at `field` is NULL in the
    // current row. Its member then holds an empty text or zero.
    BOOL IsFieldNull(const void* field) const;

    CDaoDatabase* m_pDatabase;
    UINT m_nFields = 0;
    UINT m_nParams = 0;
    int m_nDefaultType = dbOpenDynaset;

    static const CRuntimeClass classCDaoRecordset;

  private:
    friend class CDaoFieldExchange;
    struct Rows;

    struct Match;

    void openOn(const CString& queryName, const Match* match);
    void fetchRows();
    void fetchFirstMatch(const Match& match);
    bool findThroughIndex(const Match& match);
    void walkToMatch(const Match& match);
    void loadCurrentRow();

    std::unique_ptr<Rows> m_rows;
    bool m_ownsDatabase = false;
};
