// SPDX-License-Identifier: Apache-2.0
#include "foundation/Suggestions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace zrsuggest {

namespace {

constexpr size_t kMostNames = 3;

char folded(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// How far a name may be from the word and still be what was meant.
int tolerance(const std::string& word) {
    return std::max(2, static_cast<int>(word.size()) / 3);
}

// The edit distance between a and b when it is at most `bound`; bound + 1
// when it is more. Three rows of the table of distances between prefixes of
// a and b; it stops at the first row whose every distance is past the bound,
// as the distances down a column never shrink.
int boundedDistance(const std::string& a, const std::string& b, int bound) {
    const int lengthGap = static_cast<int>(a.size()) - static_cast<int>(b.size());
    if (std::abs(lengthGap) > bound) {
        return bound + 1;
    }
    const size_t width = b.size() + 1;
    std::vector<int> beforeLast(width);
    std::vector<int> last(width);
    std::vector<int> current(width);
    for (size_t j = 0; j < width; ++j) {
        last[j] = static_cast<int>(j);
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        int rowLeast = current[0];
        for (size_t j = 1; j < width; ++j) {
            const int substitution = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + substitution});
            const bool swapped = i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
                                 folded(a[i - 2]) == folded(b[j - 1]);
            if (swapped) {
                current[j] = std::min(current[j], beforeLast[j - 2] + 1);
            }
            rowLeast = std::min(rowLeast, current[j]);
        }
        // A swap reaches back two rows, so both must be past the bound.
        if (rowLeast > bound && *std::min_element(last.begin(), last.end()) > bound) {
            return bound + 1;
        }
        std::swap(beforeLast, last);
        std::swap(last, current);
    }
    return std::min(last[b.size()], bound + 1);
}

}  // namespace

int editDistance(const std::string& a, const std::string& b) {
    return boundedDistance(a, b, static_cast<int>(std::max(a.size(), b.size())));
}

std::vector<std::string> nearestNames(const std::string& word,
                                      const std::vector<std::string>& known) {
    if (word.empty() || word.size() > kLongestSuggestedWord) {
        return {};
    }
    const int bound = tolerance(word);
    std::vector<int> distances;
    int nearest = bound + 1;
    for (const std::string& name : known) {
        distances.push_back(boundedDistance(word, name, bound));
        nearest = std::min(nearest, distances.back());
    }
    if (nearest > bound) {
        return {};
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < known.size() && names.size() < kMostNames; ++i) {
        if (distances[i] == nearest) {
            names.push_back(known[i]);
        }
    }
    return names;
}

std::string didYouMean(const std::string& word, const std::vector<std::string>& known) {
    const std::vector<std::string> names = nearestNames(word, known);
    if (names.empty()) {
        return "";
    }
    std::string text = "; did you mean ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " or " : ", ";
        }
        text += "\"" + names[i] + "\"";
    }
    return text + "?";
}

}  // namespace zrsuggest
