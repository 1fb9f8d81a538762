// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batchml/ProcedureChart.h"
#include "plcopen/PlcopenFile.h"

// Files of procedure charts as the commands read them: the reader is chosen
// by the document's root element, so that every chart format the tool
// reads goes through one call.
namespace zrtool {

// How messages name the input `path`: "-" is standard input.
std::string chartSourceName(const std::string& path);

// The BatchML file at `path`, or for "-" the document on standard input,
// held to the size a file may have. Throws ToolError.
zrbatchml::BatchmlFile readBatchmlFile(const std::string& path);

// The PLCopen project at `path`, or for "-" the document on standard input,
// held to the size a file may have. Throws ToolError.
zrplcopen::PlcopenFile readPlcopenFile(const std::string& path);

// A file of procedure charts and the format it was read as.
struct ChartFile {
    std::string source;  // how messages name it
    std::string format;  // "BatchML" or "PLCopen"
    // The document read, which keeps the texts its charts view; of a PLCopen
    // project, its SFC bodies as charts.
    zrbatchml::BatchmlFile batchml;
    // The PLCopen project, for a file of that format; null otherwise.
    std::shared_ptr<const zrplcopen::PlcopenFile> plcopen;
    const std::vector<zrbatchml::ProcedureChart>& charts() const { return batchml.charts(); }
};

// The local name of the document's root element ("BatchInformation"), or
// empty when none is found. Zero bytes are passed over, so that the root of
// a document in UTF-16 is found too.
std::string rootElementOf(const std::string& text);

// Reads the charts of the file at `path` ("-": standard input) with the
// reader its root element calls for; BatchML for every root no other reader
// claims. Throws ToolError.
ChartFile readChartFile(const std::string& path);

}  // namespace zrtool
