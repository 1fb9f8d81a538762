// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataio/DataIOExport.h"

// Which model store the data library reads, and how to make a new one.
namespace zrdataio {

// A model path names a store on a PostgreSQL server when it is a connection
// URI (postgresql://... or postgres://...), else a file; every function here
// and setModelPath take both (docs/model-store.md).
ZRDATAIO_API bool isServerModel(const std::string& path);

// How messages name the store at `path`: the path itself, a URI without its
// password.
ZRDATAIO_API std::string shownModelName(const std::string& path);

// Names the model store file for every later call and drops an in-memory
// model in use; an empty path withdraws the choice, and the environment
// variable ZRDATAIO_MODEL names the file again. With neither, every read
// answers false and writes nothing. docs/model-store.md describes the store.
ZRDATAIO_API void setModelPath(const std::string& path);

// The model store file now in use; empty when none is named and while the
// in-memory model is in use.
ZRDATAIO_API std::string modelPath();

// Creates an empty model store with the full schema at `path`. Refuses, with
// false and a reason in `error`, when the file exists or cannot be made.
ZRDATAIO_API bool createEmptyModel(const std::string& path, std::string* error = nullptr);

// One row of a step's text recipe as the store keeps it.
struct StoredRow {
    std::string type;
    long id = -1;
    bool hidden = false;
};

// A step of the model, the number of its rows and its name (empty when the
// store names none).
struct StepSummary {
    long stepID = -1;
    int rowCount = 0;
    std::string name;
};

// Replaces every row of the step in the model store at `path`, in one
// transaction: on false (with a reason in `error`) the step keeps its old rows.
// An empty path writes to the model in use, the in-memory model included.
// A step ID or row ID outside 32 bits is refused, as every read would refuse
// the store that held it; so it is by the other writers of rows below.
ZRDATAIO_API bool replaceStepRows(const std::string& path, long stepID,
                                  const std::vector<StoredRow>& rows, std::string* error = nullptr);

// Replaces every row of the step as replaceStepRows does, in the model store
// file at `path`, only if the step's rows are still `expected` (types,
// IDs and hidden marks, in order), which is checked in the same
// transaction: a writer that read the rows, changed them and writes them
// back never overwrites a change made in between. On false, with a reason
// in `error` ("the step changed since it was read; ..."), nothing is written.
ZRDATAIO_API bool replaceStepRowsIfUnchanged(const std::string& path, long stepID,
                                             const std::vector<StoredRow>& expected,
                                             const std::vector<StoredRow>& rows,
                                             std::string* error = nullptr);

// The version of one step as stored now: a hash of its rows, its row details
// and its name, the same for as long as they are the same. A writer reads it
// with the step and hands it to replaceStepRecipeIfVersion. False, with a
// reason in `error`, when the store cannot be read.
ZRDATAIO_API bool stepVersion(const std::string& path, long stepID, std::uint64_t& version,
                              std::string* error = nullptr);

// The description of a step's rows of one type and ID, as
// text_recipe_row_details keeps it (types compared without regard to case).
struct StoredRowDescription {
    std::string type;
    long id = -1;
    std::string description;
};

// Replaces every row of the step as replaceStepRows does and, in the same
// transaction, the step's row details: those stored for the step go, and
// each description given is written with the other fields at their
// defaults. A second description for the same type and ID replaces the
// first. On false the step keeps its old rows and details.
ZRDATAIO_API bool replaceStepRowsAndDescriptions(
    const std::string& path, long stepID, const std::vector<StoredRow>& rows,
    const std::vector<StoredRowDescription>& descriptions, std::string* error = nullptr);

// Replaces every row of the step as replaceStepRows does and, in the same
// transaction, its row details as replaceStepRowsAndDescriptions does when
// `descriptions` is given (null: they stay), and its name in the steps table
// when `name` is given (null: it stays; empty: the step has no name). A store
// made before steps had names gains the table. On false nothing changed.
ZRDATAIO_API bool replaceStepRecipe(const std::string& path, long stepID,
                                    const std::vector<StoredRow>& rows,
                                    const std::vector<StoredRowDescription>* descriptions,
                                    const std::string* name, std::string* error = nullptr);

// Writes as replaceStepRecipe does, only if the step's version is still
// `expectedVersion` (stepVersion), checked in the same transaction, so that
// of two writers that read the same version only the first writes. On a
// change, false with "step N changed since it was read; nothing was
// written" in `error`.
ZRDATAIO_API bool replaceStepRecipeIfVersion(const std::string& path, long stepID,
                                             std::uint64_t expectedVersion,
                                             const std::vector<StoredRow>& rows,
                                             const std::vector<StoredRowDescription>* descriptions,
                                             const std::string* name, std::string* error = nullptr);

// The same with the details and the name both given: what BatchML import
// writes.
ZRDATAIO_API bool replaceNamedStep(const std::string& path, long stepID, const std::string& name,
                                   const std::vector<StoredRow>& rows,
                                   const std::vector<StoredRowDescription>& descriptions,
                                   std::string* error = nullptr);

// The steps of the model store at `path` that have rows, in ascending order,
// each with the name the store gives it; an empty path lists the model in
// use, the in-memory model included. A store made before steps had names
// lists them without.
ZRDATAIO_API bool listSteps(const std::string& path, std::vector<StepSummary>& steps,
                            std::string* error = nullptr);

// Whether the model store at `path` (an empty path: the model in use) can be
// read: it exists, is a model store, its schema version is one this library
// reads, its tables have their keys, and the first and last step IDs in key
// order are whole numbers of 32 bits. Costs two look-ups, whatever the store holds. On false, the
// reason is in `error`.
ZRDATAIO_API bool checkModelStore(const std::string& path, std::string* error = nullptr);

// Looks the step up in the model store at `path` (an empty path: the model
// in use) by its key, at the cost of its own rows whatever the store holds:
// `found` tells whether it has rows, and then `step` holds its count of rows
// and its name. False, with a reason in `error`, when the store cannot be read.
ZRDATAIO_API bool findStep(const std::string& path, long stepID, StepSummary& step, bool& found,
                           std::string* error = nullptr);

// Builds a private model store in memory and makes it the model in use:
// lays out the schema of an empty store, then runs the SQL script on it (the
// script holds data; it may hold transactions of its own). Nothing is
// written to disk. It lives until another model is named or the process
// ends. On false, with the engine's message in `error`, the model in use
// stays as it was.
ZRDATAIO_API bool useInMemoryModel(const std::string& sqlScript, std::string* error = nullptr);

}  // namespace zrdataio
