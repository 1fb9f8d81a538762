#include "chart/ChartDiagram.h"

#include "chart/RowTypes.h"
#include "recipe/RowKind.h"

#include <map>
#include <utility>
#include <vector>

namespace zrchart {

namespace {

// Whether the bytes from `at` on start a well-formed UTF-8 sequence; its
// length, or 0.
size_t utf8Length(const std::string& text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = byte < 0x80           ? 1
                          : (byte >> 5) == 0x6  ? 2
                          : (byte >> 4) == 0xE  ? 3
                          : (byte >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) {
            return 0;
        }
    }
    return length;
}

// Text inside a DOT string: quotes and backslashes escaped, line ends and
// other control bytes as spaces, bytes that are not UTF-8 as "?".
std::string escaped(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8Length(text, at);
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        const char ch = text[at];
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (length == 1 && static_cast<unsigned char>(ch) < 0x20) {
            out += ' ';
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

std::string quoted(const std::string& text) {
    return "\"" + escaped(text) + "\"";
}

std::string withID(const std::string& name, long id) {
    return id == -1 ? name : name + " " + std::to_string(id);
}

// The error findings of each row position, joined: "code: message; ...".
using RowMarks = std::map<int, std::pair<std::string, std::string>>;  // codes, tooltip

RowMarks errorMarks(const Array<CRowFinding>& findings) {
    RowMarks marks;
    for (int i = 0; i < findings.getSize(); ++i) {
        const CRowFinding& finding = findings[i];
        if (finding.severity != CRowFinding::Severity::Error) {
            continue;
        }
        auto& mark = marks[finding.row];
        const std::string separator = mark.first.empty() ? "" : ", ";
        mark.first += separator + finding.code.str();
        mark.second +=
            (mark.second.empty() ? "" : "; ") + finding.code.str() + ": " + finding.message.str();
    }
    return marks;
}

class DotWriter {
  public:
    DotWriter(const RecipeTree& tree, const Array<CRowFinding>& findings,
              const DiagramOptions& options)
        : m_tree(tree), m_marks(errorMarks(findings)), m_options(options) {}

    std::string write() {
        const std::string id = m_options.id.empty() ? "" : ", id=" + quoted(m_options.id);
        m_out = "digraph " + quoted(m_options.title) + " {\n" +
                "    graph [fontname=\"Helvetica\", nodesep=0.3, ranksep=0.3" + id +
                "];\n"
                "    node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
                "    edge [arrowsize=0.6];\n";
        for (int at = RecipeTree::kStep; at >= 0; at = m_tree.nextInOrder(at)) {
            writeNode(at);
        }
        m_out += "}\n";
        return std::move(m_out);
    }

  private:
    static std::string name(int index) { return "n" + std::to_string(index); }

    // Where an edge into the node ends, and where an edge out of it starts.
    std::string entry(int index) const {
        return isBlock(m_tree.node(index).kind) ? name(index) + "_fork" : name(index);
    }
    std::string exit(int index) const {
        return isBlock(m_tree.node(index).kind) ? name(index) + "_join" : name(index);
    }

    const std::pair<std::string, std::string>* markOf(const ChartNode& node) const {
        const auto found = m_marks.find(node.row);
        return node.row > 0 && found != m_marks.end() ? &found->second : nullptr;
    }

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

    void writeBranchEdges(int index) {
        const ChartNode& branch = m_tree.node(index);
        for (int at = branch.firstChild; at >= 0 && m_tree.node(at).nextSibling >= 0;
             at = m_tree.node(at).nextSibling) {
            edge(exit(at), entry(m_tree.node(at).nextSibling));
        }
        if (branch.parent < 0) {
            return;
        }
        if (branch.firstChild < 0) {
            edge(name(branch.parent) + "_fork", name(branch.parent) + "_join");
            return;
        }
        edge(name(branch.parent) + "_fork", entry(branch.firstChild));
        edge(exit(branch.lastChild), name(branch.parent) + "_join");
    }

    std::string rowTooltip(const ChartNode& node, const std::string& what) const {
        std::string text = withID(what, node.id);
        if (node.row > 0) {
            text += " (row " + std::to_string(node.row) + ")";
        }
        if (const auto* mark = markOf(node)) {
            text += ": " + mark->second;
        }
        return text;
    }

    void writeLeaf(int index) {
        const ChartNode& node = m_tree.node(index);
        const auto* mark = markOf(node);
        std::string label = zrchart::isItem(node.kind) ? usualTypeOf(node.kind) : node.type;
        label = escaped(withID(label, node.id));
        if (!node.description.empty()) {
            label += "\\n" + escaped(node.description);
        }
        if (mark != nullptr && m_options.labelFindings) {
            label += "\\n[" + escaped(mark->first) + "]";
        }
        std::string attributes = "label=\"" + label + "\"";
        if (node.kind == NodeKind::UnitProcedure) {
            attributes += ", shape=box3d";
        } else if (node.kind == NodeKind::PlainRow) {
            attributes += ", shape=note, color=gray50, fontcolor=gray40";
        }
        if (mark != nullptr) {
            attributes += ", style=\"rounded,dashed\", color=gray55, fontcolor=gray45";
        }
        attributes += ", tooltip=" + quoted(rowTooltip(node, node.type));
        m_out += "    " + name(index) + " [" + attributes + "];\n";
    }

    // A bar as wide as the block's branches: two lines for a parallel
    // block, one for an Or block.
    static std::string bar(bool parallel, int branches, const char* colour) {
        const std::string width = std::to_string(70 * (branches > 1 ? branches : 1));
        const std::string line = "<TR><TD BGCOLOR=\"" + std::string(colour) +
                                 "\" HEIGHT=\"3\" WIDTH=\"" + width + "\"></TD></TR>";
        const std::string gap = "<TR><TD HEIGHT=\"2\" WIDTH=\"" + width + "\"></TD></TR>";
        return "<<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">" + line +
               (parallel ? gap + line : std::string()) + "</TABLE>>";
    }

    void writeBlock(int index) {
        const ChartNode& block = m_tree.node(index);
        const bool parallel = block.kind == NodeKind::ParallelBlock;
        const auto* mark = markOf(block);
        const char* colour = mark != nullptr ? "gray60" : "black";
        const std::string shown = withID(parallel ? "Parallel" : "Or", block.id);
        std::string xlabel = escaped(shown);
        if (mark != nullptr && m_options.labelFindings) {
            xlabel += "\\n[" + escaped(mark->first) + "]";
        }
        m_out += "    " + name(index) +
                 "_fork [shape=plain, label=" + bar(parallel, block.childCount, colour) +
                 ", xlabel=\"" + xlabel + "\", tooltip=" + quoted(rowTooltip(block, block.type)) +
                 "];\n";
        std::string joinTip =
            zrrows::typeNameOf(parallel ? zrrows::RowKind::EndParallel : zrrows::RowKind::EndOr)
                .str();
        joinTip += block.endRow > 0 ? " (row " + std::to_string(block.endRow) + ")"
                                    : " (closed without a row of its own)";
        m_out += "    " + name(index) +
                 "_join [shape=plain, label=" + bar(parallel, block.childCount, colour) +
                 ", tooltip=" + quoted(joinTip) + "];\n";
        if (block.childCount == 0) {
            edge(name(index) + "_fork", name(index) + "_join");
        }
    }

    const RecipeTree& m_tree;
    RowMarks m_marks;
    const DiagramOptions& m_options;
    std::string m_out;
};

}  // namespace

std::string diagramDot(const RecipeTree& tree, const Array<CRowFinding>& findings,
                       const DiagramOptions& options) {
    return DotWriter(tree, findings, options).write();
}

}  // namespace zrchart
