#pragma once

#include "flow/timingdiagram.h"

#include <string>

namespace rsdp {

// The diagram as an inline SVG element: a row per signal (clka, cea, ada, din,
// reseta, clkb, ceb, adb, oce, resetb, dout), single bits as levels, buses as
// their hexadecimal values, every rising edge marked and labelled with what
// it does, and the read latency shown on dout.
std::string writeTimingSvg(const TimingDiagram& diagram, const std::string& title);

// The diagram's samples as a table of its own, hidden on the page: one row per
// step, each value in a data attribute (data-time, data-clka, data-cea,
// data-ada, data-din, data-reseta, data-clkb, data-ceb, data-adb, data-oce,
// data-resetb, data-dout), so that a simulation of the same stimulus can be
// compared with the drawing.
std::string writeTimingSamples(const TimingDiagram& diagram);

} // namespace rsdp
