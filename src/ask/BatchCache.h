// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "ZRSharedClasses.h"
#include "ask/AskQuestions.h"
#include "dataio/StoreLook.h"

namespace zrask {

// What a caller that answers questions (the tool's ask, a model of the
// scripting module) keeps between them while the model store in use stays
// as it was: each step's parallel block structure (the unit-procedure-level
// list added at its first need) and each question's answer (its typed
// values and its line). One cache
// serves one model, used while that model is the one in use, by one thread
// at a time. Each question starts with one look at the store in use (the
// file's device and inode, SQLite's data_version, through the data
// library), which the reads of its answer share; when the look finds the
// store changed since what is kept was made, everything kept is dropped, so
// a commit by another process, or a store replaced by rename, shows in the
// next answer exactly as if nothing had been kept. Nothing is kept while
// the store cannot be looked at.
class BatchCache {
  public:
    BatchCache() = default;
    BatchCache(const BatchCache&) = delete;
    BatchCache& operator=(const BatchCache&) = delete;

    // The step's structure with its operation-level list, and with the
    // unit-procedure-level list too when `withUnitProcedures`; built on
    // first need. Valid while the answer that asks for it runs; while
    // nothing may be kept, each call builds afresh and its answer is valid
    // until the next call.
    CSharedParallelBlockStructure& structure(long step, bool withUnitProcedures);

    // The answer kept for the question `key`, else what `answer` gives,
    // after a look at the store that drops what was kept when the store
    // changed. A fresh answer, and the structures built for it, are kept
    // when its reads took only rows kept from before the look, or else when
    // a second look after it finds the store as the first did (a read that
    // failed because the store was locked leaves it unreadable). When a
    // commit landed while `answer` ran, so that its reads may have seen the
    // store both before and after it, the question is answered again, a few
    // times at most, the last time (and every time while the version cannot
    // be read) under a zrdataio::ReadSnapshot, so that the answer given is
    // always that of one state of the store. An exception passes through
    // and keeps nothing new.
    SharedAnswer answer(const std::string& key, const std::function<SharedAnswer()>& answer);

  private:
    struct StepStructure {
        std::unique_ptr<CSharedParallelBlockStructure> structure;
        bool withUnitProcedures = false;
    };

    // Looks at the store before a question: drops everything kept when the
    // store may have changed since it was kept.
    void refresh(zrdataio::StoreLook& look);
    // Answers afresh and keeps what may be kept (see answer).
    SharedAnswer answerAfresh(zrdataio::StoreLook& look, const std::string& key,
                              const std::function<SharedAnswer()>& answer);
    void dropAll();

    std::uint64_t m_token = 0;
    bool m_keeping = false;
    std::map<long, StepStructure> m_structures;
    std::unordered_map<std::string, SharedAnswer> m_answers;
};

}  // namespace zrask
