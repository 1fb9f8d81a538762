/*
 * Builds nested notation from one joining helper: a series formats numbers, a block formats series
 * and a list formats blocks. The series 1, 2 and 3 make the block "{[1, 2], [3]}".
 */
#include "ask/AnswerNotation.h"

namespace zrask {

namespace {

template <class T, class Format>
std::string joined(const Array<T>& items, Format format) {
    std::string text;
    for (int i = 0; i < items.getSize(); ++i) {
        // The separator goes before each item but the first, so no items give an empty text.
        if (i > 0) {
            text += ", ";
        }
        text += format(items[i]);
    }
    return text;
}

}  // namespace

std::string formatSeries(const Array<long>& series) {
    return "[" + joined(series, [](long id) { return std::to_string(id); }) + "]";
}

std::string formatBlock(const Array<Array<long>>& block) {
    return "{" + joined(block, formatSeries) + "}";
}

std::string formatBlockList(const Array<Array<Array<long>>>& list) {
    if (list.getSize() == 0) {
        return "empty";
    }
    return joined(list, formatBlock);
}

}  // namespace zrask
