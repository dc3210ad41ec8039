/*
 * Converts the turnaround, RT2 and the larger RT1 into link times once, at construction.
 */
#include "sim/burst_cycle.h"

#include <algorithm>

namespace sim {

BurstCycle::BurstCycle(const hart::LinkSettings& line, double turnaround)
    : turnaround_(line.characters(turnaround)), masterTurn_(line.characters(line.rt2)),
      holdAfterHeard_(line.characters(std::max(line.rt1Primary, line.rt1Secondary))) {}

} // namespace sim
