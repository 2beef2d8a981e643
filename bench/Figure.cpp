/*
 * Turns a measurement into one aligned report line, judged against a goal or marked INFO, and
 * flushes it so that it shows at once even through a pipe.
 */
#include "Figure.h"

#include <cstdio>

namespace yv::bench {

bool printFigure(const Figure& figure) {
    // A reference of 0 or less gives ratio 0 and a MISS, even where 0 would satisfy an at-most
    // goal.
    const double ratio = figure.reference > 0 ? figure.value / figure.reference : 0;
    const bool met = figure.reference > 0 && (figure.atLeast ? ratio >= figure.goal : ratio <= figure.goal);
    std::printf("%-44s %12.4g %-6s %12.4g %-6s %8.3f %s%-6.2f %s\n", figure.name.c_str(), figure.value,
                figure.unit.c_str(), figure.reference, figure.unit.c_str(), ratio,
                figure.atLeast ? ">=" : "<=", figure.goal, met ? "PASS" : "MISS");
    std::fflush(stdout);
    return met;
}

void printInformation(const std::string& name, double value, const std::string& unit) {
    std::printf("%-44s %12.4g %-6s %12s %-6s %8s %-8s %s\n", name.c_str(), value, unit.c_str(), "-", "", "-", "-",
                "INFO");
    std::fflush(stdout);
}

}  // namespace yv::bench
