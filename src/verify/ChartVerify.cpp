// SPDX-License-Identifier: Apache-2.0
#include "verify/ChartVerify.h"

#include "verify/StateSpace.h"

namespace zrverify {

namespace {

// The first name gets no separator, the last " and ", the others ", ", so three places read as "A,
// B and C" and a single one stands alone.
std::string listOfPlaces(const ChartNet& net, const std::vector<size_t>& places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + net.placeName(places[i]);
    }
    return text;
}

// The place a run starts at, or a finding that says why there is not one.
bool findInitialPlace(const ChartNet& net, const VerifyOptions& options, size_t& initial,
                      VerifyFinding& finding) {
    finding.code = "initial-step";
    // The finding is filled in before the lookup is judged, so it means something only when false
    // is returned; on true the caller must ignore it.
    if (!options.initialStep.empty()) {
        initial = net.placeWithID(options.initialStep);
        finding.message = "the chart has no step \"" + options.initialStep + "\" to start at";
        finding.elements.push_back(options.initialStep);
        return initial != ChartNet::kNone;
    }
    const std::vector<size_t> sources = net.sourcePlaces();
    if (sources.size() == 1) {
        initial = sources[0];
        return true;
    }
    // An empty net has no sources either, so it is tested first to get its own message.
    finding.message =
        net.places().empty() ? "the chart has no step"
        : sources.empty()
            ? "every step is led to from another: no step starts the chart"
            : "the chart has more than one initial step: " + listOfPlaces(net, sources);
    for (size_t p : sources) {
        finding.elements.push_back(net.places()[p].id);
    }
    return false;
}

}  // namespace

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Sound:
            return "sound";
        case Verdict::NotSound:
            return "not-sound";
        case Verdict::NotDecided:
            break;
    }
    return "not-decided";
}

VerifyResult verifyNet(const ChartNet& net, const VerifyOptions& options) {
    VerifyResult result;
    result.maxStates = options.maxStates;
    size_t initial = 0;
    VerifyFinding noStart;
    if (!findInitialPlace(net, options, initial, noStart)) {
        result.verdict = Verdict::NotSound;
        result.findings.push_back(noStart);
        return result;
    }
    // The reduction is not told where the run starts, so its answer counts only for a start
    // nothing leads to. S1 -> T1 -> S2 reduces to one place, yet a run told to start at S2 never
    // fires T1; that case has to be explored.
    const bool naturalStart = net.places()[initial].inputs.empty();
    if (options.byStructure && naturalStart && reducesToOnePlace(net)) {
        result.verdict = Verdict::Sound;
        result.decidedByStructure = true;
        return result;
    }
    return exploreNet(net, initial, options.maxStates);
}

zrbatchml::Status verifyChart(const zrbatchml::ProcedureChart& chart, const VerifyOptions& options,
                              VerifyResult& out) {
    ChartNet net;
    zrbatchml::Status status = ChartNet::fromChart(chart, net);
    // Names must be in the net before it is verified, since the messages take them from there.
    if (status.ok() && options.elementName) {
        net.nameElements(options.elementName);
    }
    // On failure a fresh result replaces whatever the caller's `out` held, leaving its verdict
    // NotDecided.
    out = status.ok() ? verifyNet(net, options) : VerifyResult();
    return status;
}

// Runs with the default options, so a net that did not reduce would still be explored, up to
// kDefaultMaxStates.
VerifyResult verifyRecipeTree(const zrchart::RecipeTree& tree) {
    return verifyNet(ChartNet::fromRecipeTree(tree));
}

}  // namespace zrverify
