#pragma once

/// One measured figure of a benchmark and the line that reports it: name, value, reference, their
/// ratio, the goal for the ratio and whether it is met. Every benchmark program prints its figures
/// through printFigure(), so that scripts/bench shows them all in one form.

#include <string>

namespace yv::bench {

struct Figure {
    std::string name;
    double value = 0;
    double reference = 0;
    std::string unit;
    /// The ratio value / reference must stay at or under this, or at or over it when atLeast is set.
    double goal = 0;
    bool atLeast = false;
};

/// Prints the figure's line on standard output and returns whether it meets its goal.
bool printFigure(const Figure& figure);

/// A figure printed for information: no reference and no goal.
void printInformation(const std::string& name, double value, const std::string& unit);

}  // namespace yv::bench
