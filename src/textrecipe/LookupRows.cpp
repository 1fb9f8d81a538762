// SPDX-License-Identifier: Apache-2.0
#include "textrecipe/LookupRows.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "dataio/DataIOInterfaces.h"

namespace zrtextrecipe {

namespace {

// How many steps' rows are kept at once.
constexpr size_t kMaxKeptSteps = 16;

// The lookups' type of a row's type, from the kind the read gave it.
LookupType typeOf(zrrows::RowKind kind) {
    switch (kind) {
        case zrrows::RowKind::Operation:
            return LookupType::Operation;
        case zrrows::RowKind::UnitProcedure:
            return LookupType::UnitProcedure;
        case zrrows::RowKind::StartParallel:
            return LookupType::StartParallel;
        case zrrows::RowKind::Series:
            return LookupType::Series;
        // Rows of other kinds still become entries, so that positions match those in the read.
        default:
            return LookupType::Other;
    }
}

bool isVisibleOf(const LookupRow& row, LookupType type) {
    return !row.hidden && row.type == type;
}

// The lookup rows made from one read of the data library.
struct KeptRows {
    // Compared with each new read of the step; rows may be reused only while the two are equal.
    zrdataio::StepSnapshot read;
    std::shared_ptr<const LookupRows> rows;
};

// Guards every access to kept(). The local static is created on first use, which C++ makes
// thread-safe.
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

// The rows must be in place first, because all three index builders read them through count() and
// at().
LookupRows::LookupRows(LookupRowList rows) : m_rows(std::move(rows)) {
    indexFirstByID();
    indexNextOfType();
    indexStartParallelBefore();
}

// The 0 in the key is only a filler, as keyedBefore ignores positions. The binary search stops at
// the first key not below the wanted one, which may be a different key or the end, hence the match
// test.
int LookupRows::firstWithID(LookupType type, long id) const {
    const Keyed key{type, id, 0};
    const auto found = std::lower_bound(m_firstByID.begin(), m_firstByID.end(), key, keyedBefore);
    const bool match = found != m_firstByID.end() && found->type == type && found->id == id;
    return match ? found->position : -1;
}

// A start equal to count() is valid and gives -1 from the extra last entry. Other has the index 4,
// equal to kFoundTypes, and is turned away here.
int LookupRows::nextOfType(int from, LookupType type) const {
    const auto index = static_cast<size_t>(type);
    if (index >= kFoundTypes || from < 0 || from > count()) {
        return -1;
    }
    return m_next[index][static_cast<size_t>(from)];
}

int LookupRows::startParallelBefore(int position) const {
    if (position < 0 || position >= count()) {
        return -1;
    }
    return m_startBefore[static_cast<size_t>(position)];
}

// Leaves out the position, so rows with one type and ID count as equal when sorting, removing
// repeats and searching.
bool LookupRows::keyedBefore(const Keyed& a, const Keyed& b) {
    return std::tie(a.type, a.id) < std::tie(b.type, b.id);
}

void LookupRows::indexFirstByID() {
    for (int i = 0; i < count(); ++i) {
        const LookupRow& row = at(i);
        if (!row.hidden && row.type != LookupType::Series && row.type != LookupType::Other) {
            m_firstByID.push_back(Keyed{row.type, row.id, i});
        }
    }
    // Stable, so that of the rows with one type and ID the first in text
    // order stays, and the others go.
    std::stable_sort(m_firstByID.begin(), m_firstByID.end(), keyedBefore);
    const auto sameKey = [](const Keyed& a, const Keyed& b) {
        return !keyedBefore(a, b) && !keyedBefore(b, a);
    };
    // With visible Operation rows of ID 7 at positions 2 and 5, only the entry for 2 remains.
    m_firstByID.erase(std::unique(m_firstByID.begin(), m_firstByID.end(), sameKey),
                      m_firstByID.end());
}

void LookupRows::indexNextOfType() {
    for (size_t type = 0; type < kFoundTypes; ++type) {
        std::vector<int>& next = m_next[type];
        next.assign(m_rows.size() + 1, -1);
        // Runs backwards because each entry falls back on the one after it. With visible rows of
        // the type at 1 and 3 out of four, the table becomes 1, 1, 3, 3, -1.
        for (int i = count() - 1; i >= 0; --i) {
            const auto here = static_cast<size_t>(i);
            next[here] = isVisibleOf(at(i), static_cast<LookupType>(type)) ? i : next[here + 1];
        }
    }
}

void LookupRows::indexStartParallelBefore() {
    m_startBefore.assign(m_rows.size(), -1);
    // Looks at the row above, so a start row never finds itself. With visible starts at 0 and 2
    // out of four rows, the table becomes -1, 0, 0, 2.
    for (int i = 1; i < count(); ++i) {
        const bool start = isVisibleOf(at(i - 1), LookupType::StartParallel);
        m_startBefore[static_cast<size_t>(i)] =
            start ? i - 1 : m_startBefore[static_cast<size_t>(i) - 1];
    }
}

std::shared_ptr<const LookupRows> lookupRowsOf(long stepID) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    // The empty result of a failed read is not kept, so the next call tries again.
    if (!recipe.readStepRows(stepID, read)) {
        return std::make_shared<LookupRows>(LookupRowList());
    }
    const bool keeps = recipe.keepsStepRows();
    if (keeps) {
        // The lock covers only the search, not the indexing below. Two threads may therefore index
        // the same step at once; the later one replaces the kept entry, and both results stay
        // usable.
        const std::lock_guard<std::mutex> lock(keptMutex());
        const auto found = kept().find(stepID);
        if (found != kept().end() && found->second.read == read) {
            return found->second.rows;
        }
    }
    LookupRowList list;
    list.reserve(static_cast<size_t>(read->size()));
    for (int i = 0; i < read->size(); ++i) {
        list.push_back(LookupRow{read->idAt(i), typeOf(read->typeKindAt(i)), read->hiddenAt(i)});
    }
    auto rows = std::make_shared<const LookupRows>(std::move(list));
    if (keeps) {
        const std::lock_guard<std::mutex> lock(keptMutex());
        // A full map is emptied as a whole, even if this step is already in it. Callers still
        // holding rows keep them alive through their shared pointers.
        if (kept().size() >= kMaxKeptSteps) {
            kept().clear();
        }
        // The read is moved away only now, after the list was built from it, while rows is copied
        // because it is still to be returned.
        kept()[stepID] = KeptRows{std::move(read), rows};
    }
    return rows;
}

}  // namespace zrtextrecipe
