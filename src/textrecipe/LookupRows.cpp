#include "textrecipe/LookupRows.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "dataio/DataIOInterfaces.h"

namespace zrtextrecipe {

namespace {

// How many steps' rows are kept at once.
constexpr size_t kMaxKeptSteps = 16;

LookupType typeOf(const CString& type) {
    if (type.CompareNoCase("Operation") == 0) {
        return LookupType::Operation;
    }
    if (type.CompareNoCase("Unit Procedure") == 0) {
        return LookupType::UnitProcedure;
    }
    if (type.CompareNoCase("Start Parallel") == 0) {
        return LookupType::StartParallel;
    }
    return type.CompareNoCase("Series") == 0 ? LookupType::Series : LookupType::Other;
}

struct KeptRows {
    std::uint64_t token = 0;
    std::shared_ptr<const LookupRowList> rows;
};

std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed, like the data library's backend behind it.
std::map<long, KeptRows>& kept() {
    static auto* steps = new std::map<long, KeptRows>();
    return *steps;
}

}  // namespace

std::shared_ptr<const LookupRowList> lookupRowsOf(long stepID) {
    CInterfaceTextRecipe recipe;
    std::uint64_t token = 0;
    const bool known = recipe.getStepRowsToken(stepID, token) && token != 0;
    if (known) {
        const std::lock_guard<std::mutex> lock(keptMutex());
        const auto found = kept().find(stepID);
        if (found != kept().end() && found->second.token == token) {
            return found->second.rows;
        }
    }
    auto rows = std::make_shared<LookupRowList>();
    std::uint64_t readToken = 0;
    const bool read = recipe.visitStepRows(
        stepID,
        [&rows](long id, const CString& type, bool hidden) {
            rows->push_back(LookupRow{id, typeOf(type), hidden});
        },
        &readToken);
    if (!read) {
        return std::make_shared<LookupRowList>();
    }
    if (readToken != 0) {
        const std::lock_guard<std::mutex> lock(keptMutex());
        if (kept().size() >= kMaxKeptSteps) {
            kept().clear();
        }
        kept()[stepID] = KeptRows{readToken, rows};
    }
    return rows;
}

}  // namespace zrtextrecipe
