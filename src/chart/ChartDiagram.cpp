// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartDiagram.h"

#include "chart/DiagramText.h"

#include <utility>

namespace zrchart {

namespace {

// Turns a recipe tree into DOT text, appended piece by piece to one string. The walk starts at the
// step and hands each node to a writer by kind: leaves become one graph node, blocks become a fork
// and a join node, and branches become edges only. Node names come from tree indices, so an edge
// can name a node whose own statement comes later. Row marks are worked out once, at construction,
// and change styles, labels and tooltips but not the graph's shape.
class DotWriter {
  public:
    DotWriter(const RecipeTree& tree, const Array<CRowFinding>& findings,
              const DiagramOptions& options)
        : m_tree(tree), m_marks(errorMarks(findings)), m_options(options) {}

    std::string write() {
        const std::string id = m_options.id.empty() ? "" : ", id=" + dotQuoted(m_options.id);
        m_out = "digraph " + dotQuoted(m_options.title) + " {\n" +
                "    graph [fontname=\"Helvetica\", nodesep=0.3, ranksep=0.3" + id +
                "];\n"
                "    node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
                "    edge [arrowsize=0.6];\n";
        for (int at = RecipeTree::kStep; at >= 0; at = m_tree.nextInOrder(at)) {
            writeNode(at);
        }
        m_out += "}\n";
        // The text is a member, so a plain return would copy it.
        return std::move(m_out);
    }

  private:
    static std::string name(int index) { return "n" + std::to_string(index); }

    // Where an edge into the node ends, and where an edge out of it starts.
    std::string entry(int index) const {
        // A block has no node under its bare name: for block 4, edges arrive at n4_fork and leave
        // from n4_join.
        return isBlock(m_tree.node(index).kind) ? name(index) + "_fork" : name(index);
    }
    std::string exit(int index) const {
        return isBlock(m_tree.node(index).kind) ? name(index) + "_join" : name(index);
    }

    // The qualifier is needed because the member's name hides the namespace function here.
    const RowMark* markOf(const ChartNode& node) const { return zrchart::markOf(m_marks, node); }

    void writeNode(int index) {
        const ChartNode& node = m_tree.node(index);
        if (node.kind == NodeKind::Branch) {
            writeBranchEdges(index);
        } else if (isBlock(node.kind)) {
            writeBlock(index);
        } else {
            writeLeaf(index);
        }
    }

    void edge(const std::string& from, const std::string& to) {
        m_out += "    " + from + " -> " + to + ";\n";
    }

    // Links neighbours first, then ties the ends to the block around them. With items 3 and 4 in a
    // branch of block 1, this gives n3 -> n4, n1_fork -> n3 and n4 -> n1_join.
    void writeBranchEdges(int index) {
        const ChartNode& branch = m_tree.node(index);
        for (int at = branch.firstChild; at >= 0 && m_tree.node(at).nextSibling >= 0;
             at = m_tree.node(at).nextSibling) {
            edge(exit(at), entry(m_tree.node(at).nextSibling));
        }
        // The step has no block around it, so its ends stay free.
        if (branch.parent < 0) {
            return;
        }
        // An empty branch still shows as a line of its own from fork to join.
        if (branch.firstChild < 0) {
            edge(name(branch.parent) + "_fork", name(branch.parent) + "_join");
            return;
        }
        edge(name(branch.parent) + "_fork", entry(branch.firstChild));
        edge(exit(branch.lastChild), name(branch.parent) + "_join");
    }

    void writeLeaf(int index) {
        const ChartNode& node = m_tree.node(index);
        const auto* mark = markOf(node);
        std::string label = dotEscaped(boxTitle(node));
        if (!node.description.empty()) {
            // The break is added outside the escaping, so Graphviz reads it as a new line.
            label += "\\n" + dotEscaped(node.description);
        }
        if (mark != nullptr && m_options.labelFindings) {
            label += "\\n[" + dotEscaped(mark->codes) + "]";
        }
        std::string attributes = "label=\"" + label + "\"";
        if (node.kind == NodeKind::UnitProcedure) {
            attributes += ", shape=box3d";
        } else if (isCollapsed(m_options.collapsed, index)) {
            // Tested before PlainRow because collapsed blocks are plain rows too and would
            // otherwise be drawn as grey notes.
            attributes += ", peripheries=2";
        } else if (node.kind == NodeKind::PlainRow) {
            attributes += ", shape=note, color=gray50, fontcolor=gray40";
        }
        if (mark != nullptr) {
            // Comes after the kind's attributes so that these colours replace a plain row's greys;
            // style repeats "rounded" because it replaces the node default.
            attributes += ", style=\"rounded,dashed\", color=gray55, fontcolor=gray45";
        }
        attributes += ", tooltip=" + dotQuoted(rowTooltip(m_marks, node, node.type));
        m_out += "    " + name(index) + " [" + attributes + "];\n";
    }

    // A bar as wide as the block's branches: two lines for a parallel
    // block, one for an Or block.
    static std::string bar(bool parallel, int branches, const char* colour) {
        // Three branches give 210; none still gives 70, so the bar keeps a width.
        const std::string width = std::to_string(70 * (branches > 1 ? branches : 1));
        const std::string line = "<TR><TD BGCOLOR=\"" + std::string(colour) +
                                 "\" HEIGHT=\"3\" WIDTH=\"" + width + "\"></TD></TR>";
        const std::string gap = "<TR><TD HEIGHT=\"2\" WIDTH=\"" + width + "\"></TD></TR>";
        // The outer angle brackets make this an HTML-like label, which must stay unquoted in the
        // node statement.
        return "<<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">" + line +
               (parallel ? gap + line : std::string()) + "</TABLE>>";
    }

    void writeBlock(int index) {
        const ChartNode& block = m_tree.node(index);
        const bool parallel = block.kind == NodeKind::ParallelBlock;
        const auto* mark = markOf(block);
        const char* colour = mark != nullptr ? "gray60" : "black";
        const std::string shown = withID(parallel ? "Parallel" : "Or", block.id);
        std::string xlabel = dotEscaped(shown);
        if (mark != nullptr && m_options.labelFindings) {
            xlabel += "\\n[" + dotEscaped(mark->codes) + "]";
        }
        m_out += "    " + name(index) +
                 "_fork [shape=plain, label=" + bar(parallel, block.childCount, colour) +
                 ", xlabel=\"" + xlabel +
                 "\", tooltip=" + dotQuoted(rowTooltip(m_marks, block, block.type)) + "];\n";
        m_out += "    " + name(index) +
                 "_join [shape=plain, label=" + bar(parallel, block.childCount, colour) +
                 ", tooltip=" + dotQuoted(joinTooltip(block)) + "];\n";
        // With no branch to write the edge, fork and join would otherwise be left unconnected.
        if (block.childCount == 0) {
            edge(name(index) + "_fork", name(index) + "_join");
        }
    }

    const RecipeTree& m_tree;
    RowMarks m_marks;
    // Held by reference like the tree, so both must outlive the writer.
    const DiagramOptions& m_options;
    std::string m_out;
};

}  // namespace

std::string diagramDot(const RecipeTree& tree, const Array<CRowFinding>& findings,
                       const DiagramOptions& options) {
    return DotWriter(tree, findings, options).write();
}

}  // namespace zrchart
