// SPDX-License-Identifier: Apache-2.0
// The zrshared module: the library's answers about a model as Python values.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "LibraryAccess.h"
#include "MaterialsQueries.h"
#include "ModelQueries.h"
#include "ModuleErrors.h"
#include "ask/AskQuestions.h"
#include "ask/BatchCache.h"
#include "foundation/IdRange.h"
#include "mfc/MessageBox.h"

namespace py = pybind11;

namespace zrpython {

namespace {

// A model as Python holds it; shared with the steps taken from it. What its
// questions keep is touched only under the library lock.
struct PyModel {
    explicit PyModel(ModelSource model) : source(std::move(model)) {}

    ModelSource source;
    zrask::BatchCache kept;
};

// One step of a model, as model.steps() gives it.
struct PyStep {
    // Keeps the model alive while one of its steps is in use, even after Python has dropped the
    // Model itself.
    std::shared_ptr<PyModel> model;
    long id = -1;
    // Taken when the steps were listed and not refreshed; list the steps again to see a new count.
    int rowCount = 0;
    std::string name;
};

// The callable that receives the library's message boxes; None for the
// default. Touched only while holding the interpreter lock; never freed, so
// that no Python object outlives the interpreter in a static.
py::object& messageHandler() {
    static auto* handler = new py::object(py::none());
    return *handler;
}

// The ID that a step argument stands for: a Step, or any integer.
long idOf(const py::handle& value, const std::string& what) {
    if (py::isinstance<PyStep>(value)) {
        return value.cast<const PyStep&>().id;
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) {
        throw UsageError(what + " " + py::str(index).cast<std::string>() + " is not " +
                         zrids::idRangeText());
    }
    return checkedID(number, what);
}

// A text of the library as Python shows it. Texts may hold a path's bytes,
// which need not be UTF-8: those bytes are shown escaped ("\xff"), as the
// backslashreplace error handler does, rather than failing to decode.
py::str libraryText(const std::string& text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
    if (decoded == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(decoded);
}

// A path argument (str, bytes or os.PathLike) as the file system takes it,
// converted as open() does: encoded as os.fsencode does, and refused with
// ValueError for a NUL byte, which would end the path early in the library's
// C strings.
std::string pathArgument(const py::handle& value) {
    PyObject* encoded = nullptr;
    if (PyUnicode_FSConverter(value.ptr(), &encoded) == 0) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::bytes>(encoded).cast<std::string>();
}

// Refuses a secret with a NUL byte, as os.environ does: the library reads
// it as a C string, where a NUL would end it early.
void requireNoNul(const std::optional<std::string>& secret) {
    if (secret && secret->find('\0') != std::string::npos) {
        throw py::value_error("embedded null byte");
    }
}

// Whether the picture's layout is Graphviz's: "grid" (the library's own) or
// "graphviz", as zrshared diagram --layout names them.
bool isGraphvizLayout(const std::string& layout) {
    if (layout != "grid" && layout != "graphviz") {
        throw UsageError("layout '" + layout + "' is neither grid nor graphviz");
    }
    return layout == "graphviz";
}

// "operation" or "unit-procedure", as lint names the levels.
bool isUnitProcedureLevel(const std::string& level) {
    CRowFinding::Level parsed = CRowFinding::Level::Both;
    if (!CRowFinding::levelFromName(level.c_str(), parsed) || parsed == CRowFinding::Level::Both) {
        throw UsageError("level '" + level + "' is neither operation nor unit-procedure");
    }
    return parsed == CRowFinding::Level::UnitProcedure;
}

py::object namedTuple(const char* name, const char* fields) {
    // Sets the type's `__module__`. Pickle finds a class by module and name, so this has to agree
    // with the name under which the module exports the type.
    return py::module_::import("collections")
        .attr("namedtuple")(name, fields, py::arg("module") = "zrshared");
}

py::object& rowType() {
    // Made at the first call and kept for the life of the process, so all rows share one class.
    // The order of the fields has to match the arguments in `rowsList`, which are passed by
    // position.
    static auto* type = new py::object(namedTuple("Row", "position type id hidden description"));
    return *type;
}

// The named tuples of the findings, made once with their docstrings.
py::object documentedTuple(const char* name, const char* fields, const char* doc) {
    py::object type = namedTuple(name, fields);
    type.attr("__doc__") = doc;
    return type;
}

py::object& rowChangeType() {
    static auto* type = new py::object(documentedTuple(
        "RowChange", "op row type id hidden",
        "A row that a fix removes or adds: op is \"remove\" or \"add\"; row the row's "
        "position from 1, hidden rows counted, in the rows before the fix for \"remove\" and "
        "in the rows after it for \"add\"; type, id (-1 when none) and hidden as in Row."));
    return *type;
}

py::object& fixType() {
    static auto* type = new py::object(documentedTuple(
        "Fix",
        "summary kind consequence diff changes chart_changes chart_change_count lists_gain "
        "lists_lose",
        "An edit of the rows that clears the finding, checked on a copy of the rows before it "
        "is offered. summary: the edit in a few words; kind: \"keeps-chart\" when the chart "
        "reads the same process after it, else \"changes-chart\"; consequence: its effect in "
        "one line; diff: the rows before and after as a unified diff; changes: the rows removed "
        "and added, a tuple of RowChange; chart_changes: what changes in the chart, at most a "
        "few named, out of chart_change_count in all; lists_gain and lists_lose: the items the "
        "block lists hold after the fix and not before, and the other way round."));
    return *type;
}

py::object& findingType() {
    static auto* type = new py::object(documentedTuple(
        "Finding", "row end_row type id code severity level message hint fixes",
        "A row that the row rules count otherwise than a reader would: row to end_row its "
        "span (from 1, hidden rows counted), type and id (-1 when none) of its row, code, "
        "severity (\"error\", \"warning\" or \"note\"), level (\"operation\", "
        "\"unit-procedure\" or \"both\"), message, hint (the summary of the first fix, "
        "empty without fixes) and fixes, a tuple of Fix, those that keep the chart first."));
    return *type;
}

// Creates Python objects, so it needs the interpreter lock; callers use it on what `released` has
// returned, not inside its work.
py::list rowsList(const std::vector<RowInfo>& rows) {
    py::list result;
    for (const RowInfo& row : rows) {
        result.append(rowType()(row.position, row.type, row.id, row.hidden, row.description));
    }
    return result;
}

py::tuple textsTuple(const Array<CString>& texts) {
    py::tuple result(static_cast<std::size_t>(texts.getSize()));
    for (int i = 0; i < texts.getSize(); ++i) {
        result[static_cast<std::size_t>(i)] = texts[i].str();
    }
    return result;
}

const char* opName(CRowChange::Op op) {
    return op == CRowChange::Op::Remove ? "remove" : "add";
}

py::tuple changesTuple(const Array<CRowChange>& changes) {
    py::tuple result(static_cast<std::size_t>(changes.getSize()));
    for (int i = 0; i < changes.getSize(); ++i) {
        const CRowChange& change = changes[i];
        result[static_cast<std::size_t>(i)] = rowChangeType()(
            opName(change.op), change.row, change.type.str(), change.id, change.hidden);
    }
    return result;
}

py::object fixTuple(const CRowFix& fix) {
    return fixType()(fix.summary.str(), CRowFix::kindName(fix.kind), fix.consequence.str(),
                     fix.diff.str(), changesTuple(fix.changes), textsTuple(fix.chartChanges),
                     fix.chartChangeCount, textsTuple(fix.listsGain), textsTuple(fix.listsLose));
}

py::tuple fixesTuple(const Array<CRowFix>& fixes) {
    py::tuple result(static_cast<std::size_t>(fixes.getSize()));
    for (int i = 0; i < fixes.getSize(); ++i) {
        result[static_cast<std::size_t>(i)] = fixTuple(fixes[i]);
    }
    return result;
}

py::list findingsList(const std::vector<CRowFinding>& findings) {
    py::list result;
    for (const CRowFinding& finding : findings) {
        result.append(findingType()(finding.row, finding.endRow, finding.type.str(), finding.id,
                                    finding.code.str(), CRowFinding::severityName(finding.severity),
                                    CRowFinding::levelName(finding.level), finding.message.str(),
                                    finding.hint.str(), fixesTuple(finding.fixes)));
    }
    return result;
}

// The chart as nested dicts. Each node comes after the node that holds it,
// so one pass in order appends every node to its holder's children, at any
// depth, without recursion.
py::dict chartDict(const std::vector<ChartInfo>& nodes) {
    std::vector<py::list> childrenOf;
    childrenOf.reserve(nodes.size());
    py::dict step;
    for (const ChartInfo& node : nodes) {
        py::dict result;
        result["kind"] = node.kind;
        result["type"] = node.type;
        result["id"] = node.id;
        result["row"] = node.row;
        result["description"] = node.description;
        childrenOf.emplace_back();
        result["children"] = childrenOf.back();
        if (node.holder < 0) {
            step = result;
        } else {
            childrenOf[static_cast<std::size_t>(node.holder)].append(result);
        }
    }
    return step;
}

// The texts of the library's message boxes shown on this thread during the
// library call under way; nullptr outside one.
thread_local std::vector<std::string>* pendingMessages = nullptr;

// Receives every message box of the library. Inside a call of the module,
// the text waits until the call is done and the interpreter lock is held
// again (the handler may call the module itself); outside, it goes to
// standard error.
int keepMessage(const char* text, UINT /*type*/) {
    // Only stores the text, because the interpreter lock is not held at this point. A null text is
    // kept as an empty string and so still counts as a message, which matters to callers that test
    // whether there were any.
    if (pendingMessages != nullptr) {
        pendingMessages->emplace_back(text != nullptr ? text : "");
    } else {
        std::fprintf(stderr, "zrshared: %s\n", text != nullptr ? text : "");
    }
    // Every box is answered as if OK had been pressed, so the library goes on without waiting for
    // a user.
    return IDOK;
}

// The message boxes shown so far in the library call under way, as
// `released` keeps them; none outside one.
const std::vector<std::string>& messagesShownSoFar() {
    static const std::vector<std::string> none;
    return pendingMessages != nullptr ? *pendingMessages : none;
}

// Hands a message to the Python handler, or warns with it by default.
void deliverMessage(const std::string& text) {
    const py::object& handler = messageHandler();
    if (handler.is_none()) {
        py::module_::import("warnings")
            .attr("warn")(libraryText(text), py::module_::import("zrshared").attr("LibraryMessage"),
                          3);
    } else {
        handler(libraryText(text));
    }
}

// Hands every text to Python. An exception of the handler does not stop
// the others: the first is raised after them when `raiseFirst`, the others
// are reported as unraisable.
void deliverAll(const std::vector<std::string>& texts, bool raiseFirst) {
    // Suppose the handler fails on the first and third of three texts. With `raiseFirst`, the
    // first error is held back until all three were tried and is then raised, while the third
    // text's error is reported as unraisable. Without it, both are reported and nothing is raised.
    std::optional<py::error_already_set> first;
    for (const std::string& text : texts) {
        try {
            deliverMessage(text);
        } catch (py::error_already_set& error) {
            if (raiseFirst && !first) {
                first = std::move(error);
            } else {
                error.discard_as_unraisable("zrshared message handler");
            }
        }
    }
    if (first) {
        throw std::move(*first);
    }
}

// Runs `work` without the interpreter lock, so that other Python threads run
// while the library works, then hands the messages it showed to Python. An
// exception of the handler is raised from the call, unless the call itself
// failed: then the call's error is raised and the handler's are reported as
// unraisable. `messages`, when given, receives the texts as well.
template <class Work>
auto released(Work work, std::vector<std::string>* messages = nullptr) -> decltype(work()) {
    // Lives outside `run`, so the texts gathered before a failure are still there for the catch
    // branch below.
    std::vector<std::string> texts;
    const auto run = [&work, &texts] {
        // Its destructor takes the interpreter lock back when the lambda ends, by return or by
        // exception. Everything after `run()` may therefore use Python again, while `work` itself
        // must not.
        const py::gil_scoped_release release;
        // Points at a local vector and is seen by this thread alone. Both ways out of the call
        // reset it, or a later message box would write to a vector that no longer exists.
        pendingMessages = &texts;
        try {
            auto answer = work();
            pendingMessages = nullptr;
            return answer;
        } catch (...) {
            pendingMessages = nullptr;
            throw;
        }
    };
    try {
        auto result = run();
        // Filled before delivery, so the caller's copy does not depend on what the handler does.
        if (messages != nullptr) {
            *messages = texts;
        }
        deliverAll(texts, true);
        return result;
    } catch (const py::error_already_set&) {
        // This is the handler's error as raised by `deliverAll`, after all texts were delivered.
        // Without this branch the next one would catch it and deliver them a second time.
        throw;
    } catch (...) {
        deliverAll(texts, false);
        throw;
    }
}

std::vector<PyStep> stepsOf(const std::shared_ptr<PyModel>& model) {
    const std::vector<StepInfo> steps = released([&model] { return listSteps(model->source); });
    std::vector<PyStep> result;
    result.reserve(steps.size());
    for (const StepInfo& step : steps) {
        // Each step takes its own share of the model.
        result.push_back({model, step.id, step.rowCount, step.name});
    }
    return result;
}

// A typed answer as Python values: dicts, lists, ints, bools and strings,
// as json.loads would give them, without the text in between. Text that is
// not UTF-8 comes out with each bad byte replaced, as the tool writes it.
py::object pythonValue(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            py::dict dict;
            for (const auto& item : value.items()) {
                dict[py::str(item.key())] = pythonValue(item.value());
            }
            return std::move(dict);
        }
        case nlohmann::json::value_t::array: {
            py::list list;
            for (const nlohmann::json& item : value) {
                list.append(pythonValue(item));
            }
            return std::move(list);
        }
        case nlohmann::json::value_t::boolean:
            return py::bool_(value.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return py::int_(value.get<long long>());
        case nlohmann::json::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            return py::reinterpret_steal<py::object>(
                PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
        }
        default:
            return py::none();
    }
}

// The answer of model.ask and model.ask_text: the question with its
// arguments, answered without the interpreter's lock.
zrask::SharedAnswer askOf(const std::shared_ptr<PyModel>& model, const py::handle& step,
                          const std::string& question, const py::args& args) {
    const long id = idOf(step, "STEP");
    std::vector<long> numbers;
    for (const py::handle& arg : args) {
        numbers.push_back(idOf(arg, "argument"));
    }
    return released([&model, id, &question, &numbers] {
        return askQuestion(model->source, model->kept, id, question, numbers);
    });
}

PyStep stepOf(const std::shared_ptr<PyModel>& model, const py::handle& step) {
    const long id = idOf(step, "STEP");
    // Lists the steps afresh, so even a Step passed in comes back with the present row count and
    // name. Only its ID is used, so a Step taken from another model is looked up in this one.
    for (PyStep& found : stepsOf(model)) {
        if (found.id == id) {
            return found;
        }
    }
    throw UsageError("the model store " + model->source.label() + " holds no step " +
                     std::to_string(id));
}

std::string counted(std::size_t count, const char* what) {
    // Gives "0 rows", "1 row" and "2 rows", so `what` has to be a word whose plural just adds an
    // s.
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "2 errors, 1 warning, 0 notes" for the findings.
std::string lintSummary(const std::vector<CRowFinding>& findings) {
    // Indexed by the number behind the severity, so the enum has to count error as 0, warning as 1
    // and note as 2. A further severity would need another counter here and another part in the
    // text.
    std::size_t counts[3] = {0, 0, 0};
    for (const CRowFinding& finding : findings) {
        ++counts[static_cast<int>(finding.severity)];
    }
    return counted(counts[0], "error") + ", " + counted(counts[1], "warning") + ", " +
           counted(counts[2], "note");
}

std::string stepHtml(const PyStep& step) {
    const std::string svg =
        released([&step] { return stepSvg(step.model->source, step.id, false); });
    const std::vector<CRowFinding> findings =
        released([&step] { return stepFindings(step.model->source, step.id); });
    const py::object escape = py::module_::import("html").attr("escape");
    const auto escaped = [&escape](const std::string& text) {
        return escape(text).cast<std::string>();
    };
    std::string html = "<div class=\"zrshared-step\">" + svg + "<p>step " +
                       std::to_string(step.id) + ": " + lintSummary(findings) + "</p>";
    if (!findings.empty()) {
        html += "<ul>";
        for (const CRowFinding& finding : findings) {
            html += "<li>row " + std::to_string(finding.row) + ": " +
                    CRowFinding::severityName(finding.severity) + ": " +
                    escaped(finding.message.str()) + " [" + escaped(finding.code.str()) + "]</li>";
        }
        html += "</ul>";
    }
    return html + "</div>";
}

void addErrors(py::module_& m) {
    static py::exception<std::runtime_error> base(m, "Error");  // NOLINT(cert-err58-cpp)
    base.doc() = "Base class of the errors the zrshared module raises.";
    static py::exception<StoreError> store(m, "StoreError", base);  // NOLINT(cert-err58-cpp)
    store.doc() =
        "A model store or materials database that cannot be read, or rows that cannot be read.";
    static py::exception<UsageError> usage(m, "UsageError", base);  // NOLINT(cert-err58-cpp)
    usage.doc() =
        "A call the library cannot answer as asked: an unknown question or level, the wrong "
        "number of arguments, an ID outside 32 bits, a step the model does not hold.";
    // Their messages may name a path that is not UTF-8; see libraryText.
    // pybind11's translators take the exception by value.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) {
                std::rethrow_exception(raised);
            }
        } catch (const StoreError& error) {
            PyErr_SetObject(store.ptr(), libraryText(error.what()).ptr());
        } catch (const UsageError& error) {
            PyErr_SetObject(usage.ptr(), libraryText(error.what()).ptr());
        }
    });
    const py::module_ builtins = py::module_::import("builtins");
    py::dict namespaceOf;
    namespaceOf["__module__"] = "zrshared";
    namespaceOf["__doc__"] = "The category of the warnings that carry the library's messages.";
    m.attr("LibraryMessage") = builtins.attr("type")(
        "LibraryMessage", py::make_tuple(builtins.attr("UserWarning")), namespaceOf);
}

}  // namespace

}  // namespace zrpython

PYBIND11_MODULE(zrshared, m) {
    using namespace zrpython;
    m.doc() =
        "The shared-classes library's answers about a model's text recipes as Python values.\n\n"
        "Every call into the library holds one process-wide lock, because the library keeps "
        "one model in use per process; threads on different Model objects take turns inside "
        "the library and release the interpreter lock while they wait or work.";
    m.attr("__version__") = ZRSHARED_VERSION;
    addErrors(m);
    m.attr("Row") = rowType();
    m.attr("Finding") = findingType();
    m.attr("Fix") = fixType();
    m.attr("RowChange") = rowChangeType();

    py::class_<PyStep>(m, "Step", "A step of a model, as Model.steps() gives it.")
        .def_readonly("id", &PyStep::id, "The step's ID.")
        .def_readonly("row_count", &PyStep::rowCount, "The number of its rows.")
        .def_readonly("name", &PyStep::name, "The name the store gives it; may be empty.")
        .def("__index__", [](const PyStep& step) { return step.id; })
        .def("__repr__",
             [](const PyStep& step) {
                 return "<zrshared.Step " + std::to_string(step.id) + ", " +
                        counted(static_cast<std::size_t>(step.rowCount), "row") + ">";
             })
        .def(
            "rows",
            [](const PyStep& step) {
                return rowsList(
                    released([&step] { return stepRows(step.model->source, step.id); }));
            },
            "The step's rows; see Model.rows.")
        .def(
            "lint",
            [](const PyStep& step) {
                return findingsList(
                    released([&step] { return stepFindings(step.model->source, step.id); }));
            },
            "The step's lint findings with their fixes; see Model.lint.")
        .def(
            "svg",
            [](const PyStep& step, const std::string& layout) {
                const bool graphviz = isGraphvizLayout(layout);
                return released(
                    [&step, graphviz] { return stepSvg(step.model->source, step.id, graphviz); });
            },
            py::arg("layout") = "grid",
            "The step's chart as an SVG picture, rows that lint finds marked, on the library's "
            "own layout (layout=\"grid\", any size) or on Graphviz's (layout=\"graphviz\", "
            "up to 50 deep and 500 boxes and bars; raises StoreError beyond); UsageError for "
            "another layout.")
        .def("_repr_svg_",
             [](const PyStep& step) {
                 return released([&step] { return stepSvg(step.model->source, step.id, false); });
             })
        .def("_repr_html_", &stepHtml);

    py::class_<PyModel, std::shared_ptr<PyModel>>(m, "Model", "A model store, read-only.")
        .def(py::init([](const py::object& path) {
                 const std::string store = pathArgument(path);
                 return std::make_shared<PyModel>(
                     released([&store] { return ModelSource::file(store); }));
             }),
             py::arg("path"),
             "Opens the model store at path (str, bytes or os.PathLike, as open() takes it); "
             "raises StoreError when it is missing or cannot be read as a model store, "
             "ValueError when path holds a NUL byte.")
        .def_static(
            "sample",
            [] {
                return std::make_shared<PyModel>(released([] { return ModelSource::sample(); }));
            },
            "The built-in sample model, held in memory.")
        .def("__repr__",
             [](const PyModel& model) {
                 return libraryText("<zrshared.Model " + model.source.label() + ">");
             })
        .def("steps", &stepsOf, "The steps that have rows, in ascending order of ID.")
        .def("step", &stepOf, py::arg("step"),
             "The step of that ID; raises UsageError when the model holds none.")
        .def(
            "rows",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step) {
                const long id = idOf(step, "STEP");
                return rowsList(released([&model, id] { return stepRows(model->source, id); }));
            },
            py::arg("step"),
            "The step's rows as Row(position, type, id, hidden, description), position from 1.")
        .def(
            "blocks",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step,
               const std::string& level) {
                const long id = idOf(step, "STEP");
                const bool up = isUnitProcedureLevel(level);
                return released([&model, id, up] { return stepBlocks(model->source, id, up); });
            },
            py::arg("step"), py::arg("level") = "operation",
            "The step's parallel blocks at the level (\"operation\" or \"unit-procedure\"): a "
            "list of blocks, each a list of series, each a list of IDs.")
        .def(
            "where",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step,
               const py::handle& item) {
                const long id = idOf(step, "STEP");
                const long itemID = idOf(item, "ID");
                const std::string text = released(
                    [&model, id, itemID] { return stepPlacesJson(model->source, id, itemID); });
                return py::module_::import("json").attr("loads")(text);
            },
            py::arg("step"), py::arg("id"),
            "Where the ID stands in the step's parallel blocks: a dict with \"operation\" and "
            "\"unitProcedure\", each with the keys of `zrshared where --json` (hasRow, "
            "inParallelBlock, block, blockID, series, position, parallelSet, ...).")
        .def(
            "ask",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step,
               const std::string& question, const py::args& args) {
                return pythonValue(askOf(model, step, question, args)->value);
            },
            py::arg("step"), py::arg("question"),
            "The answer of `zrshared ask STEP QUESTION ARG...` to the question as typed values: "
            "the dict that `zrshared ask --json` gives as \"answer\" (\"found\" for a lookup, "
            "then its fields: {\"found\": True, \"series\": [102, 103], \"position\": 1}; see "
            "docs/json.md); UsageError for a step that the model does not hold.")
        .def(
            "ask_text",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step,
               const std::string& question,
               const py::args& args) { return askOf(model, step, question, args)->text; },
            py::arg("step"), py::arg("question"),
            "The answer line of `zrshared ask STEP QUESTION ARG...` to the question; "
            "UsageError for a step that the model does not hold.")
        .def(
            "lint",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step) {
                const long id = idOf(step, "STEP");
                return findingsList(
                    released([&model, id] { return stepFindings(model->source, id); }));
            },
            py::arg("step"),
            "The findings of the row rules, as `zrshared lint` gives them, as Finding(row, "
            "end_row, type, id, code, severity, level, message, hint, fixes); fixes is a tuple "
            "of Fix(summary, kind, consequence, diff, changes, chart_changes, "
            "chart_change_count, lists_gain, lists_lose), each an edit of the rows checked to "
            "clear the finding, those that keep the chart first, and hint the first one's "
            "summary.")
        .def(
            "chart",
            [](const std::shared_ptr<PyModel>& model, const py::handle& step) {
                const long id = idOf(step, "STEP");
                return chartDict(released([&model, id] { return stepChart(model->source, id); }));
            },
            py::arg("step"),
            "The step's chart as a tree of dicts with kind, type, id, row, description and "
            "children; the root is the step's branch.");

    py::class_<MaterialsSource, std::shared_ptr<MaterialsSource>>(
        m, "Materials", "A materials database: material tags and IDs.")
        .def(py::init([](const py::object& path, const std::optional<std::string>& password) {
                 const std::string database = pathArgument(path);
                 requireNoNul(password);
                 return released([&database, &password] {
                     return std::make_shared<MaterialsSource>(database, password);
                 });
             }),
             py::arg("path"), py::arg("password") = py::none(),
             "Opens the materials database at path (str, bytes or os.PathLike, as open() takes "
             "it). The password, when given, is handed to the library and not kept; else the "
             "library reads ZR_MATERIALS_DB_PASSWORD. The library holds one password per "
             "process: the last Materials made sets it. A NUL byte in path or password raises "
             "ValueError.")
        .def("__repr__",
             [](const MaterialsSource& materials) {
                 return libraryText("<zrshared.Materials " + materials.path() + ">");
             })
        .def(
            "tag",
            [](const MaterialsSource& materials, const py::handle& id) {
                const long material = idOf(id, "ID");
                return released([&materials, material] {
                    std::optional<std::string> tag;
                    if (!materials.tag(material, tag)) {
                        throw StoreError(materials.readError(messagesShownSoFar()));
                    }
                    return tag;
                });
            },
            py::arg("id"),
            "The tag of the material with that ID; None when there is none. Raises StoreError "
            "when the materials table cannot be read.")
        .def(
            "id",
            [](const MaterialsSource& materials, const std::string& tag) {
                std::vector<std::string> messages;
                const std::optional<long> found =
                    released([&materials, &tag] { return materials.id(tag); }, &messages);
                if (!messages.empty()) {
                    throw StoreError(materials.readError(messages));
                }
                return found;
            },
            py::arg("tag"),
            "The ID of the material with that tag; None when there is none. Raises StoreError "
            "when the materials table cannot be read.");

    m.def(
        "questions",
        [] {
            py::dict result;
            for (const auto& [name, question] : zrask::questions()) {
                py::list arguments;
                for (const char* argument : question.arguments) {
                    arguments.append(argument);
                }
                result[py::str(name)] = arguments;
            }
            return result;
        },
        "Every question that Model.ask answers, with the names of its arguments.");
    m.def(
        "set_message_handler",
        [](const py::object& handler) {
            py::object previous = messageHandler();
            messageHandler() = handler;
            return previous;
        },
        py::arg("handler"),
        "Sends the library's message boxes to handler(text); None restores the default, "
        "warnings.warn with the category LibraryMessage. Returns the handler it replaces.");

    AfxSetMessageBoxHandler(&keepMessage);
    // At exit, the library's messages go back to standard error and the
    // handler is let go while the interpreter still runs.
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        AfxSetMessageBoxHandler(AfxMessageBoxHandler());
        messageHandler() = py::none();
    }));
}
