// SPDX-License-Identifier: Apache-2.0
// Properties of verify over random charts: a well-nested tree is sound by
// its structure and by the exploration of its states alike, and over random
// nets every witness replays to the state it claims.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "batchml/BatchmlWriter.h"
#include "batchml/ChartStructure.h"
#include "chart/RecipeTree.h"
#include "verify/ChartVerify.h"

namespace {

using zrverify::ChartNet;
using zrverify::Verdict;

// Fills the branch with a few items and blocks, nested at most `depth`
// deep, keeping the state space small: at most three branches a block.
void fillBranch(zrchart::RecipeTree& tree, int branch, int depth, std::mt19937& random,
                long& nextID) {
    // Zero is a possible draw, so empty branches are among the trees tested, and at the top level
    // an empty tree.
    const int children = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < children; ++i) {
        // With depth left, picks 0 and 1 make items and 2 and 3 make blocks, so about half the
        // children are blocks. At depth 0 the range shrinks to 0..1: only items come out, which
        // ends the recursion.
        const int pick = std::uniform_int_distribution<int>(0, depth > 0 ? 3 : 1)(random);
        if (pick < 2) {
            tree.addItem(
                branch, pick == 0 ? zrchart::NodeKind::Operation : zrchart::NodeKind::UnitProcedure,
                nextID++);
            continue;
        }
        const int block = tree.addBlock(
            branch, pick == 2 ? zrchart::NodeKind::ParallelBlock : zrchart::NodeKind::OrBlock,
            nextID++);
        const int branches = std::uniform_int_distribution<int>(0, 3)(random);
        for (int b = 0; b < branches; ++b) {
            // `nextID` goes down by reference, so an ID used inside a nested branch is not given
            // again to a later sibling.
            fillBranch(tree, tree.addBranch(block), depth - 1, random, nextID);
        }
    }
}

// Verifies one net twice, first with default options, where the structure must settle the verdict,
// then with that route turned off, so that a disagreement between the two methods shows as a
// failure.
TEST(VerifyProperties, AWellNestedTreeIsSoundByStructureAndByItsStates) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // The seed in the trace is enough to rebuild a failing tree, though only with the same
        // standard library, since the distributions' algorithms are left to the implementation.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        zrchart::RecipeTree tree;
        long nextID = 1;
        fillBranch(tree, zrchart::RecipeTree::kStep, 3, random, nextID);
        const ChartNet net = ChartNet::fromRecipeTree(tree);
        const zrverify::VerifyResult byStructure = zrverify::verifyNet(net);
        EXPECT_EQ(byStructure.verdict, Verdict::Sound);
        EXPECT_TRUE(byStructure.decidedByStructure);
        zrverify::VerifyOptions exploring;
        exploring.byStructure = false;
        const zrverify::VerifyResult explored = zrverify::verifyNet(net, exploring);
        EXPECT_EQ(explored.verdict, Verdict::Sound) << explored.findings.size();
        EXPECT_FALSE(explored.decidedByStructure);
        // Shows that the second verdict came from visiting states and not from a search that did
        // nothing.
        EXPECT_GT(explored.statesExplored, 0U);
        EXPECT_EQ(zrverify::verifyRecipeTree(tree).verdict, Verdict::Sound);
    }
}

TEST(VerifyProperties, AWellNestedChartWrittenAsBatchmlIsSoundByStructureAndByItsStates) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        zrchart::RecipeTree tree;
        long nextID = 1;
        fillBranch(tree, zrchart::RecipeTree::kStep, 3, random, nextID);
        std::string xml;
        std::vector<std::string> notes;
        // A failed ASSERT leaves the test body, so the seeds after it are not tried; the EXPECT
        // checks further down let the loop go on.
        ASSERT_TRUE(zrbatchml::writeBatchml({{1, tree}}, xml, notes).ok());
        zrbatchml::BatchmlFile file;
        ASSERT_TRUE(zrbatchml::BatchmlFile::parse(xml, "tree.xml", file).ok());
        // The chart reads as a tree, so it is well nested.
        zrbatchml::ChartReading reading;
        ASSERT_TRUE(zrbatchml::readChartStructure(file, 0, false, reading).ok());
        zrverify::VerifyResult byStructure;
        ASSERT_TRUE(zrverify::verifyChart(file.charts()[0], {}, byStructure).ok());
        EXPECT_EQ(byStructure.verdict, Verdict::Sound);
        EXPECT_TRUE(byStructure.decidedByStructure);
        zrverify::VerifyOptions exploring;
        exploring.byStructure = false;
        zrverify::VerifyResult explored;
        ASSERT_TRUE(zrverify::verifyChart(file.charts()[0], exploring, explored).ok());
        EXPECT_EQ(explored.verdict, Verdict::Sound)
            << (explored.findings.empty() ? "" : explored.findings[0].message);
    }
}

// A random net of a few places and transitions; place 0, which nothing
// leads to, is where runs start.
ChartNet randomNet(std::mt19937& random) {
    ChartNet net;
    // At least two places, because `laterPlace` draws from 1 to places - 1, which would be an
    // invalid range with one place.
    const int places = std::uniform_int_distribution<int>(2, 6)(random);
    const int transitions = std::uniform_int_distribution<int>(1, 6)(random);
    for (int p = 0; p < places; ++p) {
        net.addPlace("S" + std::to_string(p));
    }
    std::uniform_int_distribution<int> anyPlace(0, places - 1);
    std::uniform_int_distribution<int> laterPlace(1, places - 1);
    std::uniform_int_distribution<int> arcs(0, 2);
    for (int t = 0; t < transitions; ++t) {
        const size_t transition = net.addTransition("T" + std::to_string(t));
        // Integer division turns the draws 0, 1 and 2 into 0, 0 and 1, so a transition has one
        // input two times in three and two inputs otherwise. Both inputs may draw the same place.
        const int inputs = 1 + arcs(random) / 2;
        for (int i = 0; i < inputs; ++i) {
            net.addInput(transition, static_cast<size_t>(anyPlace(random)));
        }
        // With no outputs a firing only removes tokens; with two it can add to their number.
        const int outputs = arcs(random);
        for (int i = 0; i < outputs; ++i) {
            net.addOutput(transition, static_cast<size_t>(laterPlace(random)));
        }
    }
    return net;
}

// Fires the finding's run from the start, checking that each transition can
// fire in its turn, and checks the state it reaches against the one claimed.
void expectReplays(const ChartNet& net, const zrverify::VerifyFinding& finding) {
    std::vector<int> tokens(net.places().size(), 0);
    // The single starting token is on place 0, which must match the "S0" that the test passes as
    // `initialStep`.
    tokens[0] = 1;
    for (size_t t : finding.runTransitions) {
        // ASSERT needs a function returning void and leaves only this helper: the caller carries
        // on with its next finding.
        ASSERT_TRUE(net.enabled(tokens, t)) << net.transitionName(t);
        net.fire(tokens, t);
    }
    std::vector<int> claimed(net.places().size(), 0);
    // A place counts once for each time it is listed, so places 1, 1 and 3 claim two tokens on
    // place 1 and one on place 3.
    for (size_t p : finding.statePlaces) {
        ++claimed[p];
    }
    EXPECT_EQ(tokens, claimed);
    EXPECT_EQ(finding.run.size(), finding.runTransitions.size());
    bool anyEnabled = false;
    bool twoTokens = false;
    // Looks at the state after the whole run, since the fault named by the code must hold there.
    for (size_t t = 0; t < net.transitions().size(); ++t) {
        anyEnabled = anyEnabled || net.enabled(tokens, t);
    }
    for (int count : tokens) {
        twoTokens = twoTokens || count > 1;
    }
    if (finding.code == "deadlock") {
        EXPECT_FALSE(anyEnabled);
    }
    if (finding.code == "unsafe") {
        EXPECT_TRUE(twoTokens);
    }
}

TEST(VerifyProperties, EveryWitnessOfARandomNetReplaysToTheStateItClaims) {
    int faults = 0;
    for (unsigned seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const ChartNet net = randomNet(random);
        zrverify::VerifyOptions options;
        options.initialStep = "S0";
        // Bounds the search: a transition that takes from S1 and puts back to S1 and S2 can pile
        // up tokens without end.
        options.maxStates = 10000;
        const zrverify::VerifyResult result = zrverify::verifyNet(net, options);
        // A net that reduces to one place must also be found sound by exploration. `options` is
        // changed only after `result` was computed and is made anew for each seed.
        if (zrverify::reducesToOnePlace(net)) {
            options.byStructure = false;
            EXPECT_EQ(zrverify::verifyNet(net, options).verdict, Verdict::Sound);
        }
        for (const zrverify::VerifyFinding& finding : result.findings) {
            SCOPED_TRACE(finding.code);
            if (finding.statePlaces.empty() && finding.runTransitions.empty()) {
                continue;  // a fault that no run shows: a dead element, no start
            }
            expectReplays(net, finding);
            // A finding with an empty run is still checked above, against the starting state, but
            // is not counted, as it replays no firing.
            faults += finding.runTransitions.empty() ? 0 : 1;
        }
    }
    // Keeps the test from passing emptily, should the random nets stop yielding findings with runs
    // to replay.
    EXPECT_GT(faults, 100);
}

}  // namespace
