// The nearest known names for a word that names nothing known.
#include "Suggestions.h"

#include <gtest/gtest.h>

namespace {

using zrtool::didYouMean;
using zrtool::editDistance;

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"steps", "steps", 0},
        {"Steps", "STEPS", 0},      // letter case does not count
        {"stpes", "steps", 1},      // two neighbours swapped
        {"ab", "ba", 1},
        {"blcks", "blocks", 1},     // one left out
        {"rowss", "rows", 1},       // one too many
        {"kitten", "sitting", 3},
        {"ca", "abc", 3},           // a swapped pair is not edited again
        {"Start Paralel", "Start Parallel", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(editDistance(c.a, c.b), c.distance);
        EXPECT_EQ(editDistance(c.b, c.a), c.distance) << "the same both ways";
    }
}

TEST(DidYouMean, NamesTheNearestKnownNamesOnly) {
    const std::vector<std::string> commands = {"init",   "import", "steps", "rows",
                                               "blocks", "where",  "ask",   "help"};
    const struct {
        const char* word;
        const char* text;
    } cases[] = {
        {"stpes", "; did you mean \"steps\"?"},
        {"STEPS", "; did you mean \"steps\"?"},
        {"inport", "; did you mean \"import\"?"},
        {"row", "; did you mean \"rows\"?"},
        {"as", "; did you mean \"ask\"?"},
        // Equally near: each of them, in the order they are known.
        {"rocks", "; did you mean \"rows\" or \"blocks\"?"},
        {"int", "; did you mean \"init\"?"},
        {"helo", "; did you mean \"help\"?"},
        {"ows", "; did you mean \"rows\"?"},
        {"xyzzy", ""},
        {"", ""},
        {"diagram", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(didYouMean(c.word, commands), c.text);
    }
    EXPECT_EQ(didYouMean("ab", {"aa", "bb", "cb", "db"}),
              "; did you mean \"aa\", \"bb\" or \"cb\"?")
        << "three names at most";
    EXPECT_EQ(didYouMean("abc", {}), "");
}

}  // namespace
