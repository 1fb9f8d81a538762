// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/ZRExport.h"

/// @file
/// Suggestions for a word that names nothing known: the known names nearest
/// to it, as people expect after a typo in a command, a question, an option
/// or a row type. The tool's messages, the text import and lint's fixes of
/// an unknown row type all choose by this one rule.
namespace zrsuggest {

/// The edit distance between two words without regard to letter case: the
/// fewest insertions, deletions, substitutions of one letter and swaps of two
/// neighbouring letters that turn one into the other.
ZRSHARED_API int editDistance(const std::string& a, const std::string& b);

/// The longest word that gets suggestions, in bytes: no name is that long,
/// and a longer word is no typo of one.
constexpr std::size_t kLongestSuggestedWord = 64;

/// The known names nearest to `word`, at most three, in the order of `known`;
/// empty when none is close enough to be meant (an edit distance of up to a
/// third of the word's length, at least 2), or when `word` is empty or longer
/// than kLongestSuggestedWord. A name's distance is computed only as far as
/// that bound, so the cost stays small whatever the lengths.
ZRSHARED_API std::vector<std::string> nearestNames(const std::string& word,
                                                   const std::vector<std::string>& known);

/// "; did you mean \"steps\"?" or "; did you mean \"a\" or \"b\"?" for the
/// nearest names; empty when there is none.
ZRSHARED_API std::string didYouMean(const std::string& word, const std::vector<std::string>& known);

}  // namespace zrsuggest
