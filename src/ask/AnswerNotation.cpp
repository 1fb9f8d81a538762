// SPDX-License-Identifier: Apache-2.0
#include "ask/AnswerNotation.h"

namespace zrask {

namespace {

// The items of an Array or a vector, each as `format` writes it, joined by
// ", " between `open` and `close`.
template <class Items, class Format>
std::string joined(const Items& items, Format format, const char* open = "",
                   const char* close = "") {
    std::string text = open;
    bool first = true;
    for (const auto& item : items) {
        text += first ? "" : ", ";
        text += format(item);
        first = false;
    }
    // With no items the loop adds nothing, so an empty series comes out as "[]" and an empty block
    // as "{}".
    return text + close;
}

std::string idText(long id) {
    return std::to_string(id);
}

}  // namespace

std::string formatSeries(const Array<long>& series) {
    return joined(series, idText, "[", "]");
}

std::string formatSeries(const std::vector<long>& ids) {
    return joined(ids, idText, "[", "]");
}

std::string formatBlock(const Array<Array<long>>& block) {
    // A block of the series 1, 2 and 3 alone comes out as "{[1, 2], [3]}". The lambda is needed
    // because formatSeries is overloaded: its bare name would leave the type of `format`
    // undecided.
    return joined(
        block, [](const Array<long>& series) { return formatSeries(series); }, "{", "}");
}

std::string formatBlock(const std::vector<std::vector<long>>& block) {
    return joined(
        block, [](const std::vector<long>& ids) { return formatSeries(ids); }, "{", "}");
}

std::string formatBlockList(const Array<Array<Array<long>>>& list) {
    // A block list is joined without brackets of its own, so without this check a list with no
    // blocks would be written as an empty text.
    if (list.getSize() == 0) {
        return "empty";
    }
    return joined(list, [](const Array<Array<long>>& block) { return formatBlock(block); });
}

std::string formatBlockList(const std::vector<std::vector<std::vector<long>>>& list) {
    if (list.empty()) {
        return "empty";
    }
    return joined(list,
                  [](const std::vector<std::vector<long>>& block) { return formatBlock(block); });
}

}  // namespace zrask
