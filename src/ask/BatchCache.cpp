// SPDX-License-Identifier: Apache-2.0
#include "ask/BatchCache.h"

#include <optional>

#include "dataio/ReadSnapshot.h"

namespace zrask {

namespace {

// Bounds what one batch keeps; past them everything kept is dropped and
// built again as needed.
constexpr size_t kMaxAnswers = 100000;
constexpr size_t kMaxStructures = 256;
// How often a question is answered when commits keep landing while it is
// answered; the last attempt reads from one state of the store, and its
// answer is given without being kept.
constexpr int kMostAttempts = 4;

}  // namespace

void BatchCache::refresh(zrdataio::StoreLook& look) {
    std::uint64_t now = 0;
    const bool known = look.look(now);
    if (!known || !m_keeping || now != m_token) {
        dropAll();
    }
    m_keeping = known;
    m_token = now;
}

CSharedParallelBlockStructure& BatchCache::structure(long step, bool withUnitProcedures) {
    if (m_structures.size() >= kMaxStructures) {
        m_structures.clear();
    }
    StepStructure& kept = m_structures[step];
    if (!m_keeping || !kept.structure) {
        kept.structure = std::make_unique<CSharedParallelBlockStructure>(step);
        kept.withUnitProcedures = false;
        // A kept structure answers many questions, and ask never changes
        // its lists: let the queries look items up rather than scan.
        if (m_keeping) {
            kept.structure->indexBlockLists();
        }
    }
    if (withUnitProcedures && !kept.withUnitProcedures) {
        kept.structure->buildUpParallelBlockList(step);
        kept.withUnitProcedures = true;
    }
    return *kept.structure;
}

SharedAnswer BatchCache::answer(const std::string& key,
                                const std::function<SharedAnswer()>& answer) {
    zrdataio::StoreLook look;
    refresh(look);
    if (!m_keeping) {
        // Nothing read after the answer could tell whether a commit landed
        // while it was made: its reads are made from one state of the store.
        const zrdataio::ReadSnapshot snapshot;
        return answer();
    }
    const auto found = m_answers.find(key);
    if (found != m_answers.end()) {
        return found->second;
    }
    return answerAfresh(look, key, answer);
}

SharedAnswer BatchCache::answerAfresh(zrdataio::StoreLook& look, const std::string& key,
                                      const std::function<SharedAnswer()>& answer) {
    for (int attempt = 0;; ++attempt) {
        const bool lastAttempt = attempt + 1 >= kMostAttempts;
        SharedAnswer fresh;
        try {
            // The last attempt holds commits off while it reads, so that
            // the answer it gives is one state's answer.
            std::optional<zrdataio::ReadSnapshot> snapshot;
            if (lastAttempt) {
                snapshot.emplace();
            }
            fresh = answer();
        } catch (...) {
            // What the question built before it failed is not to be trusted.
            dropAll();
            throw;
        }
        // Reads that took only rows kept from before the look saw the store
        // as the look did; the others saw it as it was when they queried it,
        // which a second look tells. One that failed (a store locked past
        // the busy timeout, say) leaves the store unreadable: nothing is kept.
        std::uint64_t after = m_token;
        if (look.queried() && !look.look(after)) {
            dropAll();
            m_keeping = false;
            return fresh;
        }
        if (after == m_token) {
            // Nobody committed while the question was answered: every read
            // it made saw the same store, and so did what it kept.
            if (m_answers.size() >= kMaxAnswers) {
                m_answers.clear();
            }
            m_answers.emplace(key, fresh);
            return fresh;
        }
        // A commit landed while the question was answered, so its reads
        // may have seen the store before and after it: answer again from
        // the store as it is now, which the last look saw.
        dropAll();
        m_token = after;
        if (lastAttempt) {
            m_keeping = false;
            return fresh;
        }
    }
}

void BatchCache::dropAll() {
    m_structures.clear();
    m_answers.clear();
}

}  // namespace zrask
