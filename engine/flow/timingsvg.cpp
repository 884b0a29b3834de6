/*
 * Draws a timing diagram as an SVG element and writes the same steps as a hidden HTML table.
 * writeTimingSvg() maps time to x by one linear scale and gives each signal a row of fixed height;
 * its list of rows pairs a name with a function that reads the value from a step, and the drawing
 * loop turns bits into level lines and buses into boxes. Edge labels above and the latency mark
 * below use the same scale. A step's values hold until the next step, so the steps must come in
 * rising time.
 */
#include "flow/timingsvg.h"

#include "flow/htmltext.h"

#include <algorithm>
#include <functional>

namespace rsdp {

namespace {

constexpr int kLabelWidth = 64;  // the signal names' column
constexpr int kUnit = 7;         // pixels per time unit
constexpr int kTop = 30;         // above the first row: the edges' labels
constexpr int kRow = 26;         // height of a row
// Both levels are added to the row's top, with y growing downward: in the first row, whose top is
// 30, a high bit lies at y 36 and a low one at 50.
constexpr int kHigh = 6;         // a level's distance from the row's top
constexpr int kLow = 20;         // and from its bottom

std::string num(long long value) { return std::to_string(value); }

// A bus value cut to what fits in `pixels`: its last digits after an ellipsis.
std::string fitted(const std::string& value, int pixels)
{
    // Reckons seven pixels a character and six to spare: 29 pixels give room for 3. The lower
    // limit of 1 also keeps a narrow box from turning a negative number into a huge unsigned one.
    const std::size_t room = std::size_t(std::max(1, (pixels - 6) / 7));
    if (value.size() <= room)
        return value;
    if (room <= 1)
        return "\xe2\x80\xa6";
    // The ellipsis takes one place although it is three bytes long. With room for 3, a value of 16
    // digits shows the ellipsis and its last two digits.
    return "\xe2\x80\xa6" + value.substr(value.size() - (room - 1));
}

// A row's bus flag chooses the shape, a level line or boxes with text. The name is written into
// the SVG unescaped, so it has to stay a plain literal.
struct Row {
    const char* name;
    bool bus;
    std::function<std::string(const TimingStep&)> value; // "0"/"1" for a bit
};

} // namespace

std::string writeTimingSvg(const TimingDiagram& diagram, const std::string& title)
{
    // The functions in rows hold this by reference, so rows must not outlive the call.
    const auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
    const std::vector<Row> rows = {
        {"clka", false, [&](const TimingStep& s) { return bit(s.clock); }},
        {"cea", false, [&](const TimingStep& s) { return bit(s.cea); }},
        {"ada", true, [](const TimingStep& s) { return num((long long)s.ada); }},
        {"din", true, [](const TimingStep& s) { return s.din; }},
        {"reseta", false, [&](const TimingStep& s) { return bit(s.reseta); }},
        {"clkb", false, [&](const TimingStep& s) { return bit(s.clock); }},
        {"ceb", false, [&](const TimingStep& s) { return bit(s.ceb); }},
        {"adb", true, [](const TimingStep& s) { return num((long long)s.adb); }},
        {"oce", false, [&](const TimingStep& s) { return bit(s.oce); }},
        {"resetb", false, [&](const TimingStep& s) { return bit(s.resetb); }},
        {"dout", true, [](const TimingStep& s) { return s.dout; }},
    };
    // The last step has no successor and is drawn for half a period; back() needs at least one
    // step. The steps of buildTimingDiagram() run to time 110, so the end is 115 and the width 64
    // + 805 + 8 = 877.
    const int end = diagram.steps.back().time + diagram.period / 2;
    const int width = kLabelWidth + end * kUnit + 8;
    // The 22 pixels under the last row make space for the latency mark; eleven rows give 30 + 286
    // + 22 = 338.
    const int height = kTop + int(rows.size()) * kRow + 22;
    // An edge at time 25 lies at 64 + 25 * 7 = 239.
    const auto x = [](int time) { return kLabelWidth + time * kUnit; };

    // The id is fixed, so a page can hold one such drawing without a duplicate id.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"timing\" width=\""
                      + num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 "
                      + num(width) + " " + num(height) + "\" role=\"img\" aria-label=\""
                      + htmlText(title) + "\" font-family=\"monospace\" font-size=\"11\">\n";
    svg += "<title>" + htmlText(title) + "</title>\n";
    // Rising edges: a faint line through every row and the edge's label.
    for (const TimingStep& s : diagram.steps) {
        // buildTimingDiagram() makes one step with the clock high per period, starting at the
        // rising edge, so these steps are the edges.
        if (!s.clock)
            continue;
        svg += "<line x1=\"" + num(x(s.time)) + "\" y1=\"" + num(kTop - 4) + "\" x2=\""
               + num(x(s.time)) + "\" y2=\"" + num(kTop + int(rows.size()) * kRow)
               + "\" stroke=\"#c8d0e0\" stroke-dasharray=\"2,3\"/>\n";
    }
    for (std::size_t i = 0; i < diagram.notes.size(); ++i) {
        const TimingNote& note = diagram.notes[i];
        // Labels alternate between two heights, so a long one can run past its neighbour, 70
        // pixels on, without covering it.
        svg += "<text x=\"" + num(x(note.time) + 2) + "\" y=\"" + num(i % 2 ? 22 : 11)
               + "\" fill=\"#334\">" + htmlText(note.text) + "</text>\n";
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const int top = kTop + int(r) * kRow;
        svg += "<g class=\"signal\" data-signal=\"" + std::string(row.name) + "\">\n";
        svg += "<text x=\"4\" y=\"" + num(top + 16) + "\" font-weight=\"bold\">" + row.name
               + "</text>\n";
        if (!row.bus) {
            std::string points;
            for (std::size_t i = 0; i < diagram.steps.size(); ++i) {
                const TimingStep& s = diagram.steps[i];
                const int y = top + (row.value(s) == "1" ? kHigh : kLow);
                const int next = i + 1 < diagram.steps.size() ? diagram.steps[i + 1].time : end;
                // Each step gives two points, its start and its end at one level. The next step
                // starts at the same x, so a change of level appears as a vertical stroke.
                points += num(x(s.time)) + "," + num(y) + " " + num(x(next)) + "," + num(y) + " ";
            }
            svg += "<polyline fill=\"none\" stroke=\"#1a4f9c\" stroke-width=\"1.5\" points=\""
                   + points + "\"/>\n";
        } else {
            // A segment from each change of the value to the next.
            std::size_t i = 0;
            // Equal neighbouring values merge into one box. Since j starts one past i, each turn
            // moves on and the loop ends.
            while (i < diagram.steps.size()) {
                const std::string value = row.value(diagram.steps[i]);
                std::size_t j = i + 1;
                while (j < diagram.steps.size() && row.value(diagram.steps[j]) == value)
                    ++j;
                const int from = x(diagram.steps[i].time);
                const int to = x(j < diagram.steps.size() ? diagram.steps[j].time : end);
                const int mid = top + (kHigh + kLow) / 2;
                // Limited to half the box's width so that the slanted ends cannot cross. A box of
                // half a period is 35 pixels wide and gets the full 3 at each end, which leaves 29
                // for the text.
                const int slant = std::min(3, (to - from) / 2);
                svg += "<polygon fill=\"#eef3fb\" stroke=\"#1a4f9c\" points=\"" + num(from) + ","
                       + num(mid) + " " + num(from + slant) + "," + num(top + kHigh) + " "
                       + num(to - slant) + "," + num(top + kHigh) + " " + num(to) + ","
                       + num(mid) + " " + num(to - slant) + "," + num(top + kLow) + " "
                       + num(from + slant) + "," + num(top + kLow) + "\"/>\n";
                svg += "<text x=\"" + num(from + slant + 2) + "\" y=\"" + num(mid + 4) + "\">"
                       + htmlText(fitted(value, to - from - 2 * slant)) + "</text>\n";
                i = j;
            }
        }
        svg += "</g>\n";
    }
    // The read latency: from the first read's edge to dout showing its word.
    for (const TimingNote& note : diagram.notes) {
        // Tests the start of the label: "read 0" matches, "resetb" does not.
        if (note.text.rfind("read", 0) != 0)
            continue;
        const int from = x(note.time);
        // The reading edge counts as the first, hence latency - 1. In pipeline mode a read at 25
        // is marked up to 35, from x 239 to 309; in bypass both ends coincide, and the extra pixel
        // below keeps the line visible.
        const int to = x(note.time + (diagram.latency - 1) * diagram.period);
        const int y = kTop + int(rows.size()) * kRow + 12;
        svg += "<line x1=\"" + num(from) + "\" y1=\"" + num(y) + "\" x2=\"" + num(to + 1)
               + "\" y2=\"" + num(y) + "\" stroke=\"#a33\" stroke-width=\"2\"/>\n";
        svg += "<circle cx=\"" + num(from) + "\" cy=\"" + num(y) + "\" r=\"2.5\" fill=\"#a33\"/>\n";
        svg += "<text x=\"" + num(to + 6) + "\" y=\"" + num(y + 4) + "\" fill=\"#a33\">read "
               "latency "
               + num(diagram.latency) + " clkb edge" + (diagram.latency > 1 ? "s" : "")
               + ": dout shows the word at this edge</text>\n";
        // Marks share one height, so a second read's mark would overprint the first.
        break;
    }
    svg += "</svg>\n";
    return svg;
}

// Gives din and dout in full, where the drawing may cut them, both as data attributes and as
// cells. They go in unescaped, which relies on the hexadecimal digits that hexOf() produces. The
// hidden attribute keeps the table out of view but in the markup.
std::string writeTimingSamples(const TimingDiagram& diagram)
{
    const auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
    std::string out = "<table id=\"timing-samples\" hidden>\n"
                      "<tr><th>time</th><th>clka, clkb</th><th>cea</th><th>ada</th><th>din</th>"
                      "<th>reseta</th><th>ceb</th><th>adb</th><th>oce</th><th>resetb</th>"
                      "<th>dout</th></tr>\n";
    for (const TimingStep& s : diagram.steps) {
        out += "<tr data-time=\"" + num(s.time) + "\" data-clka=\"" + bit(s.clock)
               + "\" data-clkb=\"" + bit(s.clock) + "\" data-cea=\"" + bit(s.cea)
               + "\" data-ada=\"" + num((long long)s.ada) + "\" data-din=\"" + s.din
               + "\" data-reseta=\"" + bit(s.reseta) + "\" data-ceb=\"" + bit(s.ceb)
               + "\" data-adb=\"" + num((long long)s.adb) + "\" data-oce=\"" + bit(s.oce)
               + "\" data-resetb=\"" + bit(s.resetb) + "\" data-dout=\"" + s.dout + "\"><td>"
               + num(s.time) + "</td><td>" + bit(s.clock) + "</td><td>" + bit(s.cea)
               + "</td><td>" + num((long long)s.ada) + "</td><td>" + s.din + "</td><td>"
               + bit(s.reseta) + "</td><td>" + bit(s.ceb) + "</td><td>"
               + num((long long)s.adb) + "</td><td>" + bit(s.oce) + "</td><td>"
               + bit(s.resetb) + "</td><td>" + s.dout + "</td></tr>\n";
    }
    return out + "</table>\n";
}

} // namespace rsdp
