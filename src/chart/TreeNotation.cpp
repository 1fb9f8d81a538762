// SPDX-License-Identifier: Apache-2.0
#include "chart/TreeNotation.h"

#include "chart/RowTypes.h"

namespace zrchart {

namespace {

// Writes a recipe tree as one line of text in a single walk. treeNotation hands the walk two
// callbacks: on reaching a node addOpening writes its name and opening bracket, on leaving it
// addClosing writes the matching bracket. Both append to the same string, so the order of the walk
// is the order of the text.
void addID(std::string& text, long id) {
    if (id != -1) {
        text += " " + std::to_string(id);
    }
}

void addOpening(const ChartNode& node, std::string& text) {
    switch (node.kind) {
        case NodeKind::Branch:
            text += "[";
            return;
        case NodeKind::ParallelBlock:
            text += "Parallel";
            addID(text, node.id);
            text += " {";
            return;
        case NodeKind::OrBlock:
            text += "Or";
            addID(text, node.id);
            text += " {";
            return;
        case NodeKind::Operation:
        case NodeKind::UnitProcedure:
            text += usualTypeOf(node.kind);
            break;
        case NodeKind::PlainRow:
            text += "\"" + node.type + "\"";
            break;
    }
    addID(text, node.id);
}

void addClosing(const ChartNode& node, std::string& text) {
    if (node.kind == NodeKind::Branch) {
        text += "]";
    } else if (isBlock(node.kind)) {
        text += "}";
    }
}

}  // namespace

std::string treeNotation(const RecipeTree& tree) {
    std::string text;
    tree.walk(
        [&](int index) {
            const ChartNode& node = tree.node(index);
            // The separator goes before a node that is not its parent's first child, so no comma
            // follows an opening bracket; the root has no parent and gets none.
            if (node.parent >= 0 && tree.node(node.parent).firstChild != index) {
                text += ", ";
            }
            addOpening(node, text);
        },
        [&](int index) { addClosing(tree.node(index), text); });
    return text;
}

}  // namespace zrchart
