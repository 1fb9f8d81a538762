#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ZRSharedClasses.h"
#include "dataio/StoreVersion.h"

namespace zrtool {

// What ask keeps between the questions of one process while the model store
// stays as it was: each step's parallel block structure (the
// unit-procedure-level list added at its first need) and each question's
// answer. Before every question `refresh` compares the store's version
// (the file's device and inode, SQLite's data_version) with the one the kept
// things were made under and drops them all when it differs, so a commit by
// another process, or a store replaced by rename, shows in the next answer
// exactly as if nothing had been kept. Nothing is kept while the version
// cannot be read.
class BatchCache {
  public:
    // Watches the model store file at `storePath`; empty for a private
    // in-memory model, which nothing else changes.
    explicit BatchCache(const std::string& storePath);
    BatchCache(const BatchCache&) = delete;
    BatchCache& operator=(const BatchCache&) = delete;

    // Call before each question: drops everything kept when the store may
    // have changed since it was kept.
    void refresh();

    // The step's structure with its operation-level list, and with the
    // unit-procedure-level list too when `withUnitProcedures`; built on
    // first need. Valid until the next refresh; while nothing may be kept,
    // each call builds afresh and its answer is valid until the next call.
    CSharedParallelBlockStructure& structure(long step, bool withUnitProcedures);

    // The answer kept for the question `key`, else what `answer` gives. That
    // answer, and the structures built for it, are kept only when the store's
    // version read after it equals the one read before (a read that failed
    // because the store was locked leaves the version unreadable). When a
    // commit landed while `answer` ran, so that its reads may have seen the
    // store both before and after it, the question is answered again, a few
    // times at most, the last time (and every time while the version cannot
    // be read) under a zrdataio::ReadSnapshot, so that the answer given is
    // always that of one state of the store. An exception passes through
    // and keeps nothing new.
    std::string answer(const std::string& key, const std::function<std::string()>& answer);

  private:
    struct StepStructure {
        std::unique_ptr<CSharedParallelBlockStructure> structure;
        bool withUnitProcedures = false;
    };

    void dropAll();

    zrdataio::StoreVersionWatch m_watch;
    zrdataio::StoreVersion m_version;
    bool m_keeping = false;
    std::map<long, StepStructure> m_structures;
    std::map<std::string, std::string> m_answers;
};

}  // namespace zrtool
