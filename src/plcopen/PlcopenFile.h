// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/ProcedureChart.h"
#include "batchml/RecipeImport.h"
#include "foundation/ZRExport.h"

/// @file
/// Sequential function charts (IEC 61131-3 SFC) of PLCopen TC6 XML projects,
/// read as the procedure charts that the BatchML reader makes
/// (docs/plcopen.md).

namespace zrplcopen {

using Status = zrbatchml::Status;

/// A program organisation unit of the project: its name and type as the
/// file writes them, the language of its body, and the index of its chart
/// when the body is SFC.
struct PouInfo {
    std::string_view name;
    std::string_view pouType;   ///< "program", "functionBlock", "function"
    std::string_view language;  ///< "SFC", "ST", "LD", ...; empty without a body
    long chart = -1;            ///< index into PlcopenFile::charts(); -1 for none
};

/// The POUs of one PLCopen project and the charts of their SFC bodies, read
/// once, exactly as the BatchML reader reads its documents: parsed with
/// pugixml, elements matched by their local name with any namespace prefix,
/// a document type declaration refused (no DTD read, no entity expanded),
/// nothing fetched, a file above a size refused before it is read.
///
/// Each SFC body is a zrbatchml::ProcedureChart, its ID the POU's name and
/// its level "Procedure": a step (and a macro step without a body) a chart
/// step; a transition a chart transition (its condition the referenced name
/// or the inline text; the constant TRUE, which says nothing, read as none);
/// a simultaneous divergence or convergence a ParallelDivergent or
/// ParallelConvergent link, a selection divergence or convergence a
/// SerialDivergent or SerialConvergent link; a jump a ControlLink back to
/// the step it names; any other connection a ControlLink of the ID
/// "FROM-TO". The IDs are the elements' localIds; a macro step's body is
/// opened in place, its elements' IDs prefixed by the macro step's and a
/// dot ("12.3"). A step's description is its documentation, else the
/// actions of its action blocks. Each step calls a recipe element of its
/// own ID, whose type says what the step is: "Operation" or
/// "UnitProcedure" by its name's form (`Operation_105`, `Unit Procedure
/// 900`), else "Begin" for the initial step and "End" for a step that leads
/// nowhere, else "Operation".
///
/// The texts the charts and POUs view live in the parsed document and in
/// texts the read made, which the file and every copy of it keep.
class ZRSHARED_API PlcopenFile {
  public:
    /// The size of the largest document read, 256 MiB.
    static constexpr size_t kDefaultMaxBytes = size_t{256} << 20;

    /// Reads the project held in `text`, named `source` in messages. On
    /// failure `out` is left empty and the status says what and where.
    static Status parse(const std::string& text, const std::string& source, PlcopenFile& out);

    /// Reads the project in the file at `path`, refusing one larger than
    /// `maxBytes` before reading it. On failure `out` is left empty.
    static Status readFile(const std::string& path, PlcopenFile& out,
                           size_t maxBytes = kDefaultMaxBytes);

    /// The POUs in document order.
    const std::vector<PouInfo>& pous() const { return m_pous; }
    /// The charts of the SFC bodies, in document order.
    const std::vector<zrbatchml::ProcedureChart>& charts() const { return m_batchml.charts(); }

    /// The name the element of that kind and ID of the chart has in the
    /// body: a step's name, a jump's target; empty when it has none.
    std::string_view nameOf(size_t chart, zrbatchml::NodeKind kind, std::string_view id) const;

    /// The element as messages name it: "step 12 (Heat)", "transition 14",
    /// "simultaneous divergence 15", "jump 20 (to Fill)", "connection 3-4".
    std::string describe(size_t chart, zrbatchml::NodeKind kind, std::string_view id) const;

    /// The row ID the element of the chart gives, or -1: a step's from its
    /// name (`Operation_105`: 105); a divergence's from the row ID the
    /// export keeps in its addData, else from its localId.
    long rowNumberOf(size_t chart, zrbatchml::NodeKind kind, std::string_view id) const;

    /// The charts as a BatchML file holds them, with each step's recipe
    /// element, for zrbatchml::readChartStructure and the import.
    const zrbatchml::BatchmlFile& asBatchml() const { return m_batchml; }

  private:
    friend class PlcopenProjectReader;
    struct Storage;

    std::vector<PouInfo> m_pous;
    zrbatchml::BatchmlFile m_batchml;
    std::shared_ptr<const Storage> m_storage;
};

/// What to import from a PLCopen project.
struct SfcImportOptions {
    /// The POU whose SFC body is read; empty for the project's one POU with
    /// an SFC body.
    std::string pou;
    /// Leave out links that loop back to an earlier node (a jump back, say),
    /// each named in a note, instead of refusing the chart.
    bool dropLoops = false;
};

/// Reads the SFC body of the POU as text recipe rows, through the same
/// chart reading and recipe tree as zrbatchml::importRecipe, with its
/// refusals and notes. An item row takes the type and ID its step's name
/// gives (`Operation_105`, `UnitProcedure_900`); when a step's name gives
/// none, or two give the same, items are numbered 1, 2, ... and blocks
/// 1001, 1002, ... with the map in `out.idMap`. A block row takes its
/// divergence's localId. The initial and final steps give no row unless
/// their names give one. The step extension of the POU (its addData, as
/// the export writes it) gives the step's name and hidden rows. On failure
/// `out` is left empty and nothing is to be written.
ZRSHARED_API Status importSfc(const PlcopenFile& file, const SfcImportOptions& options,
                              zrbatchml::ImportedRecipe& out);

/// Writes the steps as one PLCopen TC6 XML 2.01 project with one program
/// POU of an SFC body per step (named `Step1` for step 1), laid out on the
/// library's chart layout (zrchart::layoutChart): an initial step `Begin`,
/// a step per item named by its row (`Operation_105`), transitions between
/// steps (their condition TRUE, a selection branch's description as their
/// documentation), each parallel block a simultaneous divergence and
/// convergence, each Or block a selection divergence and convergence (a
/// divergence's localId its block's ID where that is free), and a final
/// step `End`. Descriptions are the steps' documentation; the step's name
/// and hidden rows go into the POU's addData. Each departure of a tree from
/// its rows and each text changed to be one a document holds is named in
/// `notes`. Refuses, writing nothing, an ID outside 32 bits.
ZRSHARED_API Status writePlcopen(const std::vector<zrbatchml::StepTree>& steps, std::string& xml,
                                 std::vector<std::string>& notes);

/// Reads the rows of each step of the model in use into a recipe tree, and
/// writes them as writePlcopen does. Refuses a step with no rows, or whose
/// rows cannot be read.
ZRSHARED_API Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                                std::vector<std::string>& notes);

}  // namespace zrplcopen
