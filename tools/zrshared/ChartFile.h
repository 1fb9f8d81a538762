// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "batchml/ProcedureChart.h"

// Files of procedure charts as the commands read them: the reader is chosen
// by the document's root element, so that every chart format the tool
// reads goes through one call.
namespace zrtool {

// How messages name the input `path`: "-" is standard input.
std::string chartSourceName(const std::string& path);

// The BatchML file at `path`, or for "-" the document on standard input,
// held to the size a file may have. Throws ToolError.
zrbatchml::BatchmlFile readBatchmlFile(const std::string& path);

// A file of procedure charts and the format it was read as.
struct ChartFile {
    std::string source;  // how messages name it
    std::string format;  // "BatchML"
    // The document read, which keeps the texts its charts view.
    zrbatchml::BatchmlFile batchml;
    const std::vector<zrbatchml::ProcedureChart>& charts() const { return batchml.charts(); }
};

// The local name of the document's root element ("BatchInformation"), or
// empty when none is found.
std::string rootElementOf(const std::string& text);

// Reads the charts of the file at `path` ("-": standard input) with the
// reader its root element calls for; BatchML for every root no other reader
// claims. Throws ToolError.
ChartFile readChartFile(const std::string& path);

}  // namespace zrtool
