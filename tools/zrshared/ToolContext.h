// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "dataio/StepRows.h"

// What every command of the tool shares: the global options, the exit
// statuses, the error that ends a command, and the choice of the model store
// and materials database that the library reads.
namespace zrtool {

// Exit statuses of the tool.
enum ExitStatus {
    kExitSuccess = 0,
    kExitNegative = 1,  // a negative answer, where a command says so
    kExitUsage = 2,     // wrong usage, bad input, or a store that cannot be read
};

// The options that come before or after any command.
struct GlobalOptions {
    std::string modelPath;      // --model; empty when not given
    std::string materialsPath;  // --materials; empty when not given
    bool json = false;          // --json, for the commands that offer it
    bool raw = false;           // --raw: stored text as stored, for the commands that offer it
    bool quiet = false;         // --quiet: no progress, no notes of what was written
};

// Ends a command: `what` goes to standard error as one line, `status` becomes
// the exit status.
class ToolError : public std::runtime_error {
  public:
    explicit ToolError(const std::string& what, int status = kExitUsage)
        : std::runtime_error(what), m_status(status) {}
    int status() const { return m_status; }

  private:
    int m_status;
};

// Whether --quiet was given; set once, after the command line is read.
void setQuiet(bool quiet);
bool isQuiet();

// Where a command writes its notes of what it did ("created ..."): standard
// output, or nowhere with --quiet. Answers never go here.
std::ostream& notes();

// The model store a command reads.
struct ModelChoice {
    std::string path;   // as the data library's store functions take it
    std::string label;  // how messages name it
};

// Makes the library read the model store the options name: --model, else the
// environment variable ZRDATAIO_MODEL, else the sample model built into the
// tool, held in memory so that nothing is written anywhere. Throws ToolError
// when the store cannot be read.
ModelChoice useModelFromOptions(const GlobalOptions& options);

// The steps the model store holds, in ascending order, with their sizes and
// names; a walk of every stored row, for the commands that take every step.
// Throws ToolError naming the store when its steps cannot be listed.
std::vector<zrdataio::StepSummary> stepSummaries(const ModelChoice& model);
std::vector<long> stepsOfModel(const ModelChoice& model);

// Whether the store holds the step (has a row of it), looked up by its key.
// Throws ToolError naming the store when it cannot be read.
bool holdsStep(const ModelChoice& model, long stepID);

// Throws ToolError with the reason when a read of the model store that
// `watch` saw failed (locked, damaged, unreadable), so that a failed read
// never prints as an answer.
void requireSoundReads(const zrdataio::ReadFailureWatch& watch, const ModelChoice& model);

// Throws ToolError (exit status 2) naming the step when the model holds no
// step of that ID: no row of the store belongs to it. A
// command on a step that is not there is a mistake to report, not an empty
// answer.
void requireStep(const ModelChoice& model, long stepID);

// One read of the step from the data library, which every reading of it in
// one command shares. Throws ToolError naming the step when the read fails.
zrdataio::StepSnapshot readStepOnce(long stepID, const ModelChoice& model);

// The rows of a read as the data library's records give them, "all" their
// selector.
Array<CDataExchangeTextRecipe> recordsOf(const zrdataio::StepRows& rows, long stepID);

// Makes the library read the materials database the options name:
// --materials, else the environment variable ZR_MATERIALS_DB, else the
// sample materials built into the tool, held in memory. Throws ToolError when
// the built-in sample cannot be loaded.
void useMaterialsFromOptions(const GlobalOptions& options);

// Parses an ID or another whole number that fits a 32-bit signed integer;
// throws ToolError naming `what` when the text is not one.
long parseLong(const std::string& text, const std::string& what);

// Parses a whole number of type int; throws ToolError naming `what`.
int parseInt(const std::string& text, const std::string& what);

}  // namespace zrtool
