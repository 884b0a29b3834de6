/*
 * Builds the HTML page of one instance as a single string. writeDatasheet() opens the page,
 * appends one fragment per section and closes it; the section functions read the model and return
 * closed markup, sharing no state, so the order of the calls is the order on the page. Text from
 * the model goes through htmlText(), directly or by way of cell() and row(), so it has to arrive
 * unescaped. The timing section also takes a diagram, which the caller builds beforehand for the
 * same memory configuration.
 */
#include "flow/datasheet.h"

#include "flow/htmltext.h"
#include "flow/timingsvg.h"

namespace rsdp {

namespace {

std::string num(std::int64_t value) { return std::to_string(value); }

// Escapes its argument, so callers pass plain text; markup handed in would show up as visible
// tags.
std::string cell(const std::string& text) { return "<td>" + htmlText(text) + "</td>"; }

std::string row(const std::string& key, const std::string& value)
{
    return "<tr><th>" + htmlText(key) + "</th>" + cell(value) + "</tr>\n";
}

// Goes into the style element as it is, not through htmlText(), since character references are not
// decoded there. The classes n, mono, sub and chosen are written by the functions below, so
// renaming one means changing both places.
const char kStyle[] =
    "body{font-family:sans-serif;font-size:14px;color:#1b1f24;max-width:960px;margin:16px auto;"
    "padding:0 12px}"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:22px 0 6px;border-bottom:1px "
    "solid #ccd}"
    "table{border-collapse:collapse;margin:4px 0}th,td{border:1px solid #ccd;padding:3px "
    "8px;text-align:left;vertical-align:top}"
    "th{background:#f0f3f8;font-weight:600}td.n{text-align:right}tr.chosen td{background:#fff7d6}"
    "code,.mono{font-family:monospace}.sub{color:#555}figure{margin:0;overflow-x:auto}";

std::string configuration(const DatasheetModel& m)
{
    const bool verilog = m.language == HdlLanguage::Verilog;
    std::string device;
    // The device's text comes from the estimate marked as chosen. With none marked the Device row
    // stays empty, and with several the last one wins.
    for (const DatasheetEstimate& e : m.estimates)
        if (e.chosen)
            device = e.deviceId + " (" + e.deviceName + ", family " + m.family + ")";
    std::string out = "<h2>Configuration</h2>\n<table>\n";
    out += row("Module", m.moduleName);
    out += row("Language", verilog ? "Verilog" : "VHDL");
    out += row("Device", device);
    out += row("Port A (write)", num(m.memory.depthA) + " words x " + num(m.memory.widthA)
                                     + " bits");
    out += row("Port B (read)", num(m.memory.depthB) + " words x " + num(m.memory.widthB)
                                    + " bits");
    out += row("Read mode", m.memory.pipeline
                                ? "pipeline: read register and output register, latency 2 "
                                  "clkb cycles; oce enables the output register"
                                : "bypass: read register, latency 1 clkb cycle; oce has no "
                                  "effect");
    out += row("Reset (resetb)", m.resetMode == ResetMode::Sync
                                     ? "sync: clears the registers at a rising clkb edge"
                                     : "async: clears the registers at once, without a clock");
    if (m.memory.widthA != m.memory.widthB) {
        const bool aWide = m.memory.widthA > m.memory.widthB;
        // The wider width is divided by the narrower, which must not be 0. Widths A 32 and B 8
        // give 4, and the row reads "each port A word holds 4 port B words"; A 8 and B 32 give the
        // same 4 with the letters exchanged.
        const std::int64_t ratio =
            aWide ? m.memory.widthA / m.memory.widthB : m.memory.widthB / m.memory.widthA;
        out += row("Mixed widths",
                   std::string("each port ") + (aWide ? "A" : "B") + " word holds " + num(ratio)
                       + " port " + (aWide ? "B" : "A")
                       + " words, the lowest address in the least significant bits");
    }
    // An empty name is the model's sign for no initialization file; initFile() tests the same
    // field, so the two sections agree.
    out += row("Power-up", m.initFile.empty() ? "all words 0; both registers 0"
                                              : "the initialization file's words, others 0; "
                                                "both registers 0");
    return out + "</table>\n";
}

std::string ports(const DatasheetModel& m)
{
    std::string out = "<h2>Ports</h2>\n<table>\n<tr><th>Port</th><th>Direction</th><th>Width</th>"
                      "<th>Function</th></tr>\n";
    // The width is a number and needs no escaping; it is written by hand because cell() cannot
    // give a cell the right-aligned class.
    for (const ModulePort& p : m.ports)
        out += "<tr><td class=\"mono\">" + htmlText(p.name) + "</td>"
               + cell(p.output ? "out" : "in") + "<td class=\"n\">" + num(p.width) + "</td>"
               + cell(p.role) + "</tr>\n";
    return out + "</table>\n";
}

// The model chooses the wording and the diagram supplies the drawing. Nothing here compares them,
// so both must stem from the same read mode and reset mode.
std::string timing(const DatasheetModel& m, const TimingDiagram& diagram)
{
    // When dout shows a word, in the edges of the diagram: the reading edge
    // loads the read register, which drives dout in bypass; in pipeline the
    // next edge with oce high loads the output register, which drives dout.
    std::string out = "<h2>Timing</h2>\n<p>This instance as its documented behaviour makes it, "
                      "both clocks in phase (period 10 time units), inputs changing at the "
                      "falling edges. The clkb edge that reads a word (ceb high) loads the read "
                      "register";
    // In the diagram of buildTimingDiagram() the first read is at the edge at time 25: in pipeline
    // mode dout shows the word right after the edge at 35, in bypass right after 25.
    out += m.memory.pipeline
               ? "; the next clkb edge with oce high loads the output register, which drives "
                 "dout: dout shows the word right after that next edge (read latency 2); with "
                 "oce low the output register holds. "
               : ", which drives dout: dout shows the word right after that edge (read latency "
                 "1). ";
    out += m.resetMode == ResetMode::Sync
               ? "resetb clears dout at the rising clkb edge, whatever ceb and oce are. "
               : "resetb clears dout as soon as it rises, and dout stays 0 while it is high. ";
    out += "reseta changes nothing. Values are hexadecimal; a long value shows its last "
           "digits.</p>\n<figure>\n";
    out += writeTimingSvg(diagram, "Timing diagram of " + m.moduleName);
    out += "</figure>\n";
    out += writeTimingSamples(diagram);
    return out;
}

std::string estimates(const DatasheetModel& m)
{
    std::string out = "<h2>Resources</h2>\n<p>The estimate on every device of the family "
                      + htmlText(m.family)
                      + "; the instance's device is marked.</p>\n<table>\n<tr><th>Device</th>"
                        "<th>rSDP blocks</th><th>of</th><th>DFF</th><th>LUT</th><th>MUX</th>"
                        "<th>Fits</th></tr>\n";
    // A device whose estimate is not ok still gets a row: its counts are printed as they stand,
    // and the last cell gives the estimate's error after "no: ".
    for (const DatasheetEstimate& e : m.estimates) {
        const Estimate& est = e.estimate;
        out += std::string(e.chosen ? "<tr class=\"chosen\">" : "<tr>")
               + cell(e.deviceId + (e.chosen ? " (this instance)" : "")) + "<td class=\"n\">"
               + num(est.blocks) + "</td><td class=\"n\">" + num(e.capacity)
               + "</td><td class=\"n\">" + num(est.dff) + "</td><td class=\"n\">" + num(est.lut)
               + "</td><td class=\"n\">" + num(est.mux) + "</td>"
               + cell(est.ok ? "yes" : "no: " + est.error) + "</tr>\n";
    }
    return out + "</table>\n";
}

std::string initFile(const DatasheetModel& m)
{
    std::string out = "<h2>Initialization</h2>\n";
    // Returning here means the format, match, count and stamp fields are not read unless a file is
    // named.
    if (m.initFile.empty())
        return out + "<p>No initialization file: every word powers up as 0.</p>\n";
    out += "<table>\n";
    out += row("File", m.initFile);
    out += row("Format", m.initFormat);
    out += row("Words of", m.initMatch == InitMatch::PortA ? "port A" : "port B");
    out += row("Words given", num(std::int64_t(m.initWords)));
    out += row("Read", m.initStamp);
    // The name is put together here rather than looked up in m.files, so it must stay in step with
    // the name the data file is written under.
    if (m.language == HdlLanguage::Verilog)
        out += row("Module reads", m.fileName + ".v.memh (every storage word, $readmemh)");
    return out + "</table>\n";
}

std::string files(const DatasheetModel& m)
{
    std::string out = "<h2>Files</h2>\n<table>\n<tr><th>File</th><th>What</th><th>Bytes</th>"
                      "<th>SHA-256</th></tr>\n";
    // Sizes and digests are printed as the caller supplies them; no file is opened here.
    for (const DatasheetFile& f : m.files)
        out += "<tr><td class=\"mono\">" + htmlText(f.name) + "</td>" + cell(f.role)
               + "<td class=\"n\">" + num(std::int64_t(f.bytes)) + "</td><td class=\"mono\">"
               + htmlText(f.sha256) + "</td></tr>\n";
    return out + "</table>\n";
}

std::string undefinedBehaviour(const DatasheetModel& m)
{
    // Addresses start at 0, so the last valid one is the depth less one: a port B depth of 1024
    // gives "adb above 1023".
    const std::string lastB = num(m.memory.depthB - 1);
    std::string out = "<h2>Undefined behaviour</h2>\n<ul>\n";
    out += "<li>Reading at or beyond port B's depth (adb above " + lastB + ").</li>\n";
    out += "<li>Reading a word at the clkb edge that coincides with the clka edge writing "
           "it.</li>\n";
    // The write limit comes from port A's own depth, which differs from port B's when the widths
    // are mixed and the capacity is the same. Storage::write() in the timing diagram follows the
    // same rule and drops such a write.
    out += "</ul>\n<p>In simulation dout shows unknown (X) there, with a warning naming the "
           "case; synthesis sees none of it. A write at or beyond port A's depth (ada above "
           + num(m.memory.depthA - 1) + ") is defined: it changes nothing.</p>\n";
    return out;
}

} // namespace

std::string datasheetFileName(const std::string& fileName)
{
    return fileName + ".html";
}

std::string writeDatasheet(const DatasheetModel& m, const TimingDiagram& diagram)
{
    // The dash in the title is written as its three UTF-8 bytes, matching the charset declared
    // ahead of it. No clock time or other outside value goes into the page, so equal arguments
    // give equal bytes.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"generator\" content=\""
                       + htmlText(m.generator) + "\">\n<title>" + htmlText(m.moduleName)
                       + " \xe2\x80\x94 rSDP datasheet</title>\n<style>" + kStyle
                       + "</style>\n</head>\n<body>\n";
    page += "<h1>" + htmlText(m.moduleName) + "</h1>\n<p class=\"sub\">rSDP semi-dual-port RAM, "
            + num(m.memory.depthA) + " x " + num(m.memory.widthA) + " written, "
            + num(m.memory.depthB) + " x " + num(m.memory.widthB) + " read. Generated by "
            + htmlText(m.generator) + ".</p>\n";
    page += configuration(m);
    page += ports(m);
    page += timing(m, diagram);
    page += estimates(m);
    page += initFile(m);
    page += files(m);
    page += undefinedBehaviour(m);
    return page + "</body>\n</html>\n";
}

} // namespace rsdp
