#pragma once

#include <memory>
#include <vector>

// The rows of a step as the structural lookups of the text recipe functions
// look at them. Internal to the library.
namespace zrtextrecipe {

// Which of the row types that the lookups name a row has, compared without
// regard to case; `Other` for any other type.
enum class LookupType : unsigned char { Operation, UnitProcedure, StartParallel, Series, Other };

struct LookupRow {
    long id;
    LookupType type;
    bool hidden;
};

using LookupRowList = std::vector<LookupRow>;

// Every row of the step, in text order, each classified once as it is read.
// A step's rows are kept between calls while the data library's token for
// them stays the same, so a lookup on an unchanged step does not read them
// again; a backend that gives no token is read at every call. A failed read
// gives no rows. Safe to call from several threads.
std::shared_ptr<const LookupRowList> lookupRowsOf(long stepID);

}  // namespace zrtextrecipe
