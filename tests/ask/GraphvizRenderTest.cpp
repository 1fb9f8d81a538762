// SPDX-License-Identifier: Apache-2.0
// Rendering DOT text through Graphviz's library: a picture, or the reason
// Graphviz gives for refusing, never a picture of nothing.
#include <gtest/gtest.h>

#include <string>

#include "ask/GraphvizRender.h"

namespace {

TEST(GraphvizRender, DrawsAGraphAndSaysWhyItCannot) {
    std::string output;
    std::string error;
    ASSERT_TRUE(zrask::renderGraph("digraph { a -> b }", "svg", output, error)) << error;
    EXPECT_NE(output.find("<svg"), std::string::npos);
    EXPECT_EQ(error, "");

    struct Refusal {
        const char* dot;
        const char* format;
    };
    const Refusal refusals[] = {
        {"digraph { a -> ", "svg"},      // not a graph
        {"digraph { a -> b }", "nope"},  // a format Graphviz does not write
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(std::string(refusal.dot) + " as " + refusal.format);
        std::string picture;
        std::string reason;
        EXPECT_FALSE(zrask::renderGraph(refusal.dot, refusal.format, picture, reason));
        EXPECT_EQ(picture, "");
        EXPECT_NE(reason, "");
    }
    // A refusal leaves nothing behind for the next render.
    std::string again;
    std::string none;
    EXPECT_TRUE(zrask::renderGraph("digraph { c }", "svg", again, none)) << none;
    EXPECT_EQ(none, "");
}

}  // namespace
