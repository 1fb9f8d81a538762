// SPDX-License-Identifier: Apache-2.0
#include "ChartFile.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <utility>

#include "LineReader.h"
#include "OutputFile.h"
#include "ToolContext.h"

namespace zrtool {

namespace {

// How much of a file is looked at for its root element: the prolog of a
// chart file (declaration, comments) is far shorter.
constexpr std::streamsize kRootPeekBytes = std::streamsize{64} * 1024;

// A slash or '>' ends a name as well as a blank does, so "<project/>" and "<project>" both give
// "project".
bool isNameEnd(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '/' || ch == '>';
}

// Where the markup that starts at `at` ('<') ends: after "?>", "-->" or '>'.
size_t afterMarkup(const std::string& text, size_t at) {
    // The comment opening is tested first because its text may itself hold '>', which the plain
    // case would take for the end. A document type falls under the plain case.
    const char* close = text.compare(at, 4, "<!--") == 0 ? "-->"
                        : text.compare(at, 2, "<?") == 0 ? "?>"
                                                         : ">";
    const size_t end = text.find(close, at + 1);
    return end == std::string::npos ? std::string::npos
                                    : end + std::char_traits<char>::length(close);
}

std::string peekFile(const std::string& path) {
    // A file that cannot be opened raises nothing here: the count read is zero and the text comes
    // back empty. The reader chosen afterwards opens the path itself and turns its status into a
    // ToolError.
    std::ifstream file(path, std::ios::binary);
    std::string text(static_cast<size_t>(kRootPeekBytes), '\0');
    file.read(&text[0], kRootPeekBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

// A null `text` has the library read the path; otherwise `text` is the document already taken from
// standard input, which cannot be read a second time.
ChartFile readBatchmlText(const std::string& path, const std::string* text) {
    ChartFile file;
    file.source = chartSourceName(path);
    file.format = "BatchML";
    zrbatchml::Status status = text != nullptr
                                   ? zrbatchml::BatchmlFile::parse(*text, file.source, file.batchml)
                                   : zrbatchml::BatchmlFile::readFile(path, file.batchml);
    if (!status.ok()) {
        throw ToolError(status.message());
    }
    return file;
}

ChartFile readPlcopenText(const std::string& path, const std::string* text) {
    ChartFile file;
    file.source = chartSourceName(path);
    file.format = "PLCopen";
    auto project = std::make_shared<zrplcopen::PlcopenFile>();
    const zrbatchml::Status status =
        text != nullptr ? zrplcopen::PlcopenFile::parse(*text, file.source, *project)
                        : zrplcopen::PlcopenFile::readFile(path, *project);
    if (!status.ok()) {
        throw ToolError(status.message());
    }
    // The charts are derived before the pointer is moved into the result, since `project` is null
    // afterwards.
    file.batchml = project->asBatchml();
    file.plcopen = std::move(project);
    return file;
}

// A reader of charts for documents of one root element. A reader of another
// format joins this table with its root element.
struct ChartReader {
    // Compared exactly, case included, with the local name, so a namespace prefix does not belong
    // here.
    const char* root;
    ChartFile (*read)(const std::string& path, const std::string* text);
};

constexpr ChartReader kReaders[] = {
    {"BatchInformation", readBatchmlText},
    {"project", readPlcopenText},
};

}  // namespace

std::string chartSourceName(const std::string& path) {
    return namesStandardStream(path) ? "standard input" : path;
}

zrbatchml::BatchmlFile readBatchmlFile(const std::string& path) {
    if (!namesStandardStream(path)) {
        return readBatchmlText(path, nullptr).batchml;
    }
    const std::string text = readWholeInput(STDIN_FILENO, chartSourceName(path),
                                            zrbatchml::BatchmlFile::kDefaultMaxBytes);
    return readBatchmlText(path, &text).batchml;
}

zrplcopen::PlcopenFile readPlcopenFile(const std::string& path) {
    if (!namesStandardStream(path)) {
        // The pointer is set whenever readPlcopenText returns, as its failures throw, so it can be
        // dereferenced unchecked.
        return *readPlcopenText(path, nullptr).plcopen;
    }
    const std::string text = readWholeInput(STDIN_FILENO, chartSourceName(path),
                                            zrplcopen::PlcopenFile::kDefaultMaxBytes);
    return *readPlcopenText(path, &text).plcopen;
}

std::string rootElementOf(const std::string& document) {
    std::string text;
    text.reserve(document.size());
    for (const char ch : document) {
        if (ch != '\0') {
            text += ch;
        }
    }
    // Each turn looks at one '<'. In "<?xml?><!-- <a> --><project>" the declaration and the
    // comment are skipped whole, so the "<a>" inside the comment is not taken for the root. Markup
    // left unclosed gives npos, and the next find then ends the loop.
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == '?' || next == '!') {
            at = afterMarkup(text, at);
            continue;
        }
        size_t end = at + 1;
        while (end < text.size() && !isNameEnd(text[end])) {
            ++end;
        }
        const std::string name = text.substr(at + 1, end - at - 1);
        // "<ns:project xmlns=...>" yields "ns:project" up to the blank, then "project" after the
        // colon.
        const size_t colon = name.find(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    return std::string();
}

ChartFile readChartFile(const std::string& path) {
    std::string text;
    const bool fromInput = namesStandardStream(path);
    if (fromInput) {
        text = readWholeInput(STDIN_FILENO, chartSourceName(path),
                              zrbatchml::BatchmlFile::kDefaultMaxBytes);
    }
    // Only the first 65536 bytes of a named file are searched, while standard input is already
    // held whole. A root not found there is empty, matches no table entry and leaves the file to
    // the BatchML reader below.
    const std::string root = rootElementOf(fromInput ? text : peekFile(path));
    for (const ChartReader& reader : kReaders) {
        if (root == reader.root) {
            return reader.read(path, fromInput ? &text : nullptr);
        }
    }
    return readBatchmlText(path, fromInput ? &text : nullptr);
}

}  // namespace zrtool
