// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"
#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"
#include "verify/ChartNet.h"

// Whether a chart is sound: it starts at one step, can always complete,
// completes with nothing else running, has no step or transition that no
// run reaches and never puts two tokens in one step (docs/verify.md).
namespace zrverify {

// The number of states an exploration holds at most unless told otherwise;
// about 140 MiB for a chart of 20 concurrent branches (docs/verify.md).
inline constexpr size_t kDefaultMaxStates = 1000000;

struct VerifyOptions {
    // Explore at most this many states; beyond them the verdict is
    // NotDecided, unless a failure was found on the way.
    size_t maxStates = kDefaultMaxStates;
    // Decide well-nested charts by their structure; false explores every
    // chart (to check one way against the other).
    bool byStructure = true;
    // The ID of the step a run starts at; empty: the one step nothing leads
    // to.
    std::string initialStep;
    // The names of the chart's elements beside their IDs, for messages;
    // none when empty.
    ChartNet::ElementNamer elementName;
};

enum class Verdict { Sound, NotSound, NotDecided };

// "sound", "not-sound", "not-decided".
ZRSHARED_API const char* verdictName(Verdict verdict);

// One way the chart goes wrong, with the run that shows it.
struct VerifyFinding {
    // "initial-step", "deadlock", "unsafe", "improper-completion",
    // "cannot-complete", "dead-step", "dead-transition".
    std::string code;
    std::string message;                // one line, naming the elements
    std::vector<std::string> elements;  // the IDs of the elements involved
    // The witness: the shortest sequence of transitions from the start that
    // shows the fault (their IDs as the file writes them), with their
    // indexes in the net; empty for a fault that needs no run.
    std::vector<std::string> run;
    std::vector<size_t> runTransitions;
    // The steps that hold a token once the run has fired (IDs).
    std::vector<std::string> state;
    std::vector<size_t> statePlaces;  // the same as places of the net, ascending
    // For a deadlock: what waits on what, one line each ("transition \"T4\"
    // waits for step \"S4\"").
    std::vector<std::string> waits;
};

struct VerifyResult {
    Verdict verdict = Verdict::NotDecided;
    bool decidedByStructure = false;
    bool hasFinalStep = true;          // false: a chart that runs forever, not asked to complete
    size_t statesExplored = 0;         // 0 when decided by structure
    bool explorationComplete = false;  // every reachable state was explored
    size_t maxStates = 0;              // the limit the exploration had
    std::vector<VerifyFinding> findings;
};

// Verifies a net as a chart's: by its structure when it reduces to one
// place (a well-nested chart), else by exploring its states breadth-first.
ZRSHARED_API VerifyResult verifyNet(const ChartNet& net, const VerifyOptions& options = {});

// Builds the net of a procedure chart (of any reader that gives this
// shape) and verifies it. A chart whose net cannot be built (duplicate IDs,
// links to nothing) is a failed status and `out` is left empty.
ZRSHARED_API zrbatchml::Status verifyChart(const zrbatchml::ProcedureChart& chart,
                                           const VerifyOptions& options, VerifyResult& out);

// Verifies the chart a recipe tree draws: sound by its structure, as every
// tree is well nested.
ZRSHARED_API VerifyResult verifyRecipeTree(const zrchart::RecipeTree& tree);

// Whether the net reduces, by merging places and transitions in series and
// in parallel, to one place: then it is a well-nested chart and sound.
ZRSHARED_API bool reducesToOnePlace(const ChartNet& net);

}  // namespace zrverify
