// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/CaseFolding.h"

// The material names of one connection's database that the name index
// cannot match by folding (zrtext::foldsBeyondAscii: a capital letter beyond
// ASCII, "ß", a decomposed letter), with their folded forms: read in one pass
// over the names and kept while nobody changes the database, so that a tag
// lookup stays a look into the index and a look through these, usually none.
// Internal to the DAO stand-in.
namespace zrdao::detail {

class KeptConnection;

class FoldedNames {
  public:
    // The rowids, in rising order, of the Materials rows whose name folds to
    // `folded`, among the names the index cannot match; the names are read
    // again first when the database may have changed since they were read.
    // False when they cannot be read.
    bool rowidsFoldingTo(KeptConnection& connection, const std::string& folded,
                         std::vector<sqlite3_int64>& rowids);

  private:
    bool current(KeptConnection& connection, std::int64_t& dataVersion) const;
    bool read(KeptConnection& connection);

    // Found by binary search, which a catalogue of many capitals beyond ASCII
    // needs: 7.9 us a lookup against 23 us for a walk through them, with a
    // tenth of 100,000 names in capitals (BM_GetMaterialIDFromTag_BeyondAscii
    // _Last in bench/TagLookupsBench.cpp; the goal is 2x the indexed query's
    // 5.0 us).
    zrtext::TextsFoldingBeyondAscii m_names;
    bool m_read = false;
    // What told, when the names were read, whether anybody changed the
    // database since: data_version for other connections' commits, the
    // connection's count of changed rows for its own.
    std::int64_t m_dataVersion = -1;
    sqlite3_int64 m_ownChanges = -1;
};

}  // namespace zrdao::detail
