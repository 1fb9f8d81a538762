// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "batchml/ProcedureChart.h"
#include "batchml/RecipeImport.h"

// Small charts written in a few lines, and rows in the notation of worked
// examples, for the BatchML tests.
namespace zrtest {

// A document with one master recipe "MR" whose chart holds `logic` (Step,
// Transition and Link elements) and which declares `elements`.
inline std::string masterRecipe(const std::string& logic, const std::string& elements = "") {
    return "<BatchInformation xmlns=\"http://www.mesa.org/xml/B2MML-V0600\"><MasterRecipe>"
           "<ID>MR</ID><ProcedureLogic>" +
           logic + "</ProcedureLogic>" + elements + "</MasterRecipe></BatchInformation>";
}

inline std::string step(const std::string& id, const std::string& element = "Op") {
    return "<Step><ID>" + id + "</ID><RecipeElementID>" + element + "</RecipeElementID></Step>";
}

inline std::string transition(const std::string& id, const std::string& condition = "") {
    return "<Transition><ID>" + id + "</ID>" +
           (condition.empty() ? "" : "<Condition>" + condition + "</Condition>") + "</Transition>";
}

// A link from the IDs in `from` to those in `to` (each separated by
// spaces), of that LinkType when one is given.
inline std::string link(const std::string& id, const std::string& from, const std::string& to,
                        const std::string& type = "") {
    std::string text = "<Link><ID>" + id + "</ID>";
    auto ends = [&text](const std::string& ids, const char* element, const char* value) {
        size_t start = 0;
        while (start < ids.size()) {
            size_t end = ids.find(' ', start);
            end = end == std::string::npos ? ids.size() : end;
            text += std::string("<") + element + "><" + value + ">" + ids.substr(start, end - start) +
                    "</" + value + "></" + element + ">";
            start = end + 1;
        }
    };
    ends(from, "FromID", "FromIDValue");
    ends(to, "ToID", "ToIDValue");
    if (!type.empty()) {
        text += "<LinkType>" + type + "</LinkType>";
    }
    return text + "</Link>";
}

inline std::string element(const std::string& id, const std::string& type,
                           const std::string& logic = "") {
    return "<RecipeElement><ID>" + id + "</ID><RecipeElementType>" + type +
           "</RecipeElementType>" + (logic.empty() ? "" : "<ProcedureLogic>" + logic + "</ProcedureLogic>") +
           "</RecipeElement>";
}

// The rows as "Operation 1, Start Parallel 100, Series, ..."; a row with
// ID -1 shows its type alone, a description follows in brackets.
inline std::string rowsText(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        text += (text.empty() ? "" : ", ") + row.type;
        if (row.id != -1) {
            text += " " + std::to_string(row.id);
        }
        if (!row.description.empty()) {
            text += " [" + row.description + "]";
        }
    }
    return text;
}

}  // namespace zrtest
