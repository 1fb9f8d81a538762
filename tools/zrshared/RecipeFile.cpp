// SPDX-License-Identifier: Apache-2.0
#include "RecipeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "LineReader.h"
#include "Progress.h"
#include "RecipeNotation.h"
#include "ToolContext.h"

namespace zrtool {

namespace {

// Adds one line's meaning to the recipe read so far.
void take(const RecipeLine& parsed, long lineNumber, RecipeText& recipe) {
    if (parsed.kind != RecipeLine::kRow) {
        // Only a step name that comes before the first row counts, and the first such name wins.
        // With names A and B ahead of the rows, A is kept; a name that follows a row is ignored.
        if (!parsed.stepName.empty() && recipe.rows.empty() && !recipe.named) {
            recipe.named = true;
            recipe.name = parsed.stepName;
        }
        return;
    }
    // Rows and lines grow together, so lines[i] is the source line of rows[i]. Descriptions have
    // no such match: a row without one adds no entry, so each entry carries its row's type and ID.
    recipe.rows.push_back(parsed.row);
    recipe.lines.push_back(lineNumber);
    if (!parsed.description.empty()) {
        recipe.descriptions.push_back({parsed.row.type, parsed.row.id, parsed.description});
    }
}

// "SOURCE:LINE: reason" and what the command adds after it.
std::string refusal(const std::string& where, const std::string& reason, const std::string& tail) {
    std::string message = where;
    message += reason;
    message += tail;
    return message;
}

// Reads to the end of the input or throws at the first refused line, so a caller gets the whole
// recipe or none of it.
RecipeText readRecipe(std::streambuf& input, const std::string& source, const std::string& command,
                      const std::string& tail) {
    RecipeText recipe;
    // Its destructor also runs when a refusal below throws, so a progress line still showing is
    // cleared before a caller handles the error.
    Progress progress(command);
    LineReader lines(input);
    std::string line;
    for (LineReader::Got got = lines.next(line); got != LineReader::Got::kEnd;
         got = lines.next(line)) {
        const std::string where = source + ":" + std::to_string(lines.lineNumber()) + ": ";
        if (got == LineReader::Got::kTooLong) {
            throw ToolError(refusal(where, "the line is " + tooLongText(), tail));
        }
        progress.lines(lines.lineNumber());
        const RecipeLine parsed = parseRecipeLine(line);
        if (parsed.kind == RecipeLine::kBad) {
            throw ToolError(refusal(where, parsed.reason, tail));
        }
        take(parsed, lines.lineNumber(), recipe);
    }
    return recipe;
}

}  // namespace

RecipeText readRecipeFile(const std::string& path, const std::string& command,
                          const std::string& tail, std::string& source) {
    if (path.empty() || path == "-") {
        source = "standard input";
        DescriptorInput input(STDIN_FILENO, source);
        return readRecipe(input, source, command, tail);
    }
    // Set before opening and reading, so the caller has the source's name even when this throws.
    source = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolError("cannot open " + path + ": " + std::strerror(errno));
    }
    // The descriptor opened above is closed on both ways out, since a refused line leaves
    // readRecipe by an exception.
    try {
        DescriptorInput input(fd, source);
        RecipeText recipe = readRecipe(input, source, command, tail);
        ::close(fd);
        return recipe;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

RecipeText readRecipeText(const std::string& text, const std::string& source,
                          const std::string& tail) {
    std::stringbuf input(text, std::ios_base::in);
    return readRecipe(input, source, "", tail);
}

}  // namespace zrtool
