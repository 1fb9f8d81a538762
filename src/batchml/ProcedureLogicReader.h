// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "batchml/BatchmlStatus.h"
#include "batchml/IdIndex.h"
#include "batchml/ProcedureChart.h"

namespace zrbatchml {

// Reads the steps, transitions and links of one ProcedureLogic element into
// a chart, in one pass of pugixml's own walk over the element's descendants
// in document order. A chart is millions of small elements, and that walk
// visits them several times quicker than a walk made of node calls. Each
// step, transition and link takes the first child element of each field's
// local name; a link's FromIDs and ToIDs become its ends, in file order.
// Internal to the reading of BatchML; one reader serves many charts.
class ProcedureLogicReader : private pugi::xml_tree_walker {
  public:
    // `source` names the document in messages.
    explicit ProcedureLogicReader(const std::string& source) : m_source(source) {}

    // Appends the parts of `logic` to `chart`, whose ID names it in
    // messages, and the keys of their IDs to `keys`. Fails on a link end
    // whose FromType or ToType is not Step, Transition or Link, at the
    // first such end in document order.
    Status read(const pugi::xml_node& logic, ProcedureChart& chart, ChartIdKeys& keys);

  private:
    // What a child of a ProcedureLogic is.
    enum class Part { Other, Step, Transition, Link };

    bool for_each(pugi::xml_node& node) override;

    static Part partNamed(std::string_view name);
    void startPart(Part part);
    void finishPart();
    void readField(const pugi::xml_node& node, std::string_view name);
    void readEndField(const pugi::xml_node& node, std::string_view name);
    bool closeEnd();

    const std::string& m_source;
    ProcedureChart* m_chart = nullptr;
    ChartIdKeys* m_keys = nullptr;
    Status m_status;

    Part m_part = Part::Other;
    // The part being read, and which of its three fields it has found.
    ChartStep m_step;
    ChartTransition m_transition;
    ChartLink m_link;
    bool m_seen[3] = {};
    // The ToIDs of the link being read, kept until its FromIDs are all in.
    std::vector<LinkEnd> m_toEnds;
    std::vector<IdKey> m_toKeys;

    // The FromID or ToID being read, until its element ends.
    bool m_endOpen = false;
    bool m_endFrom = false;
    bool m_valueFound = false;
    pugi::xml_node m_endNode;
    LinkEnd m_end;
    std::string_view m_endType;
};

}  // namespace zrbatchml
