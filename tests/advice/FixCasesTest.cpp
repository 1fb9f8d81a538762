#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include "advice/StepAdvice.h"
#include "support/ModelFixture.h"

namespace {
TEST(Dump, Dump) {
    std::ifstream in("/tmp/dump_in.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::cout << "ROWS: " << line << "\n";
        for (const CRowFinding& f : zradvice::adviseRows(zrtest::rowsFromNotation(line), CRowFinding::Level::Both)) {
            std::cout << "  " << f.row << "-" << f.endRow << " " << CRowFinding::severityName(f.severity) << " " << f.code.str() << " " << CRowFinding::levelName(f.level) << ": " << f.message.str() << "\n";
            for (const CRowFix& x : f.fixes) {
                std::cout << "     * " << x.summary.str() << " [" << CRowFix::kindName(x.kind) << "] " << x.consequence.str() << "\n";
                for (const CString& c : x.chartChanges) std::cout << "         - " << c.str() << "\n";
            }
        }
    }
}
}
