// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "batchml/BatchmlStatus.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/ProcedureChart.h"

// The step extension (docs/batchml.md): the element in which this
// library's exports keep a step's name and hidden rows beside its chart, in
// a BatchML recipe and in a PLCopen POU alike, and what else the writers of
// both formats share. Internal to the readers and writers.
namespace zrbatchml {

// Whether the element, of local name `name`, is a step extension: of that
// name and of the extension's own namespace.
bool isStepExtension(const pugi::xml_node& node, std::string_view name);

// Reads the name and hidden rows of the extension. Texts are kept as
// written, spaces at their ends included. Refuses a HiddenRow without a
// whole Position from 1 and an ID within 32 bits.
Status readStepExtension(const pugi::xml_node& node, StepExtension& out);

// Appends the step's extension to `parent` when the step has a name or
// hidden rows, each text changed to be one a document holds named in a note.
void writeStepExtension(pugi::xml_node& parent, const StepTree& step,
                        std::vector<std::string>& notes);

// Why the IDs of the step, its items or its blocks cannot be written, or
// empty: an ID outside 32 bits would not read back as a row's ID, nor could
// a model store keep it.
std::string idOutOfRange(const StepTree& step);

// Names in `notes` each departure of the step's tree from its rows.
void noteDepartures(const StepTree& step, std::vector<std::string>& notes);

// Names in `notes` each description of the step that the chart has no place
// for (a parallel block's branch's) or that does not read back from a
// document as written (control characters, spaces at its ends).
void noteChangedDescriptions(const StepTree& step, std::vector<std::string>& notes);

// Reads the rows of each step once through the library's text recipe
// functions into a recipe tree, with its name and hidden rows. Refuses a
// step with no rows, or whose rows cannot be read.
Status readStepTrees(const std::vector<long>& stepIDs, std::vector<StepTree>& steps);

}  // namespace zrbatchml
