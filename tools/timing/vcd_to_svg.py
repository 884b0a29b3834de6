#!/usr/bin/env python3
"""Draws the timing diagram of the user guide from the simulation's VCD file.

    vcd_to_svg.py timing.vcd > timing.svg

Three panels, each a time window of the simulation of tools/timing/timing_tb.v:
a write through port A, and a read through port B in bypass and in pipeline
mode. Single-bit signals are drawn as levels, buses as value boxes (hexadecimal).
Only the standard library is used.
"""
import sys
from xml.sax.saxutils import escape

PX_PER_NS = 10
LABEL_W = 70
ROW_H = 30
TITLE_H = 30
GAP = 14
MARGIN = 12

# (title, first ns, last ns, rows as (label, VCD signal), notes as (ns, text))
PANELS = [
    ("Write, port A: din is stored at ada at each rising clka edge with cea high",
     0, 50,
     [("clka", "clk"), ("cea", "cea"), ("ada", "ada"), ("din", "din")],
     [(15, "mem[1]=11"), (25, "mem[2]=22"), (35, "mem[3]=33")]),
    ("Read, bypass: dout follows one rising clkb edge after adb (latency 1)",
     60, 120,
     [("clkb", "clk"), ("ceb", "ceb"), ("adb", "adb"), ("dout", "dout_bypass")],
     []),
    ("Read, pipeline: the output register adds a clkb edge, enabled by oce (latency 2)",
     60, 120,
     [("clkb", "clk"), ("ceb", "ceb"), ("adb", "adb"), ("oce", "oce"), ("dout", "dout_pipeline")],
     []),
]


def read_vcd(path):
    """Maps each signal name to (width, [(time, value text)])."""
    ids, signals, now = {}, {}, 0
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "$var":
                width, ident, name = int(words[2]), words[3], words[4]
                ids[ident] = name
                signals[name] = (width, [])
            elif words[0].startswith("#"):
                now = int(words[0][1:])
            elif words[0][0] in "01xzXZ" and len(words) == 1:
                name = ids.get(words[0][1:])
                if name:
                    signals[name][1].append((now, words[0][0].lower()))
            elif words[0][0] in "bB" and len(words) == 2:
                name = ids.get(words[1])
                if name:
                    signals[name][1].append((now, words[0][1:].lower()))
    return signals


def value_at(changes, t):
    value = "x"
    for time, v in changes:
        if time > t:
            break
        value = v
    return value


def hex_text(bits):
    if any(c not in "01" for c in bits):
        return "x"
    return format(int(bits, 2), "x")


def timescale_ns(path):
    # The test bench runs at `timescale 1ns / 1ps: VCD times are in ps.
    with open(path) as f:
        text = f.read()
    start = text.find("$timescale")
    unit = text[start:text.find("$end", start)].split()[1:]
    unit = "".join(unit)
    factors = {"1ps": 0.001, "10ps": 0.01, "100ps": 0.1, "1ns": 1.0}
    return factors[unit]


def main():
    path = sys.argv[1]
    signals = read_vcd(path)
    scale = timescale_ns(path)
    for width, changes in signals.values():
        changes[:] = [(t * scale, v) for t, v in changes]

    width = MARGIN * 2 + LABEL_W + max((p[2] - p[1]) * PX_PER_NS for p in PANELS)
    height = MARGIN + sum(TITLE_H + 4 + len(p[3]) * ROW_H + (ROW_H if p[4] else 0) + GAP
                          for p in PANELS)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="DejaVu Sans" font-size="13">' % (width, height),
           '<rect width="100%" height="100%" fill="white"/>']
    y = MARGIN
    for title, first, last, rows, notes in PANELS:
        out.append('<text x="%d" y="%d" font-weight="bold">%s</text>'
                   % (MARGIN, y + 18, escape(title)))
        y += TITLE_H + 4
        x0 = MARGIN + LABEL_W

        def x_of(t):
            return x0 + (t - first) * PX_PER_NS

        panel_h = len(rows) * ROW_H
        # Rising clock edges, numbered.
        clock = signals["clk"][1]
        edges = [t for (t, v), (_, before) in zip(clock[1:], clock) if v == "1" and before == "0"]
        edges = [t for t in edges if first <= t <= last]
        for n, t in enumerate(edges, 1):
            out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#b0b0b0" '
                       'stroke-dasharray="3,3"/>' % (x_of(t), y, x_of(t), y + panel_h))
            out.append('<text x="%.1f" y="%d" text-anchor="middle" font-size="10" '
                       'fill="#808080">%d</text>' % (x_of(t) + 7, y + 2, n))
        for row, (label, name) in enumerate(rows):
            top = y + row * ROW_H + 6
            bottom = y + (row + 1) * ROW_H - 6
            mid = (top + bottom) / 2
            out.append('<text x="%d" y="%.1f" dominant-baseline="middle">%s</text>'
                       % (MARGIN, mid + 4, escape(label)))
            bits, changes = signals[name]
            # The segments of the window: (start, end, value).
            times = [first] + [t for t, _ in changes if first < t < last] + [last]
            segments = [(a, b, value_at(changes, a)) for a, b in zip(times, times[1:])]
            if bits == 1:
                points = []
                for a, b, v in segments:
                    level = top if v == "1" else bottom
                    points += [(x_of(a), level), (x_of(b), level)]
                # Separate lines: ImageMagick's renderer closes open paths.
                for (xa, ya), (xb, yb) in zip(points, points[1:]):
                    out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="black" '
                               'stroke-width="1.6" stroke-linecap="square"/>' % (xa, ya, xb, yb))
            else:
                for a, b, v in segments:
                    xa, xb, s = x_of(a), x_of(b), 3
                    out.append('<polygon fill="%s" stroke="black" stroke-width="1.2" '
                               'points="%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f"/>'
                               % ("#e8f0ff" if "x" not in v else "#dddddd",
                                  xa, mid, xa + s, top, xb - s, top, xb, mid, xb - s, bottom,
                                  xa + s, bottom))
                    out.append('<text x="%.1f" y="%.1f" text-anchor="middle">%s</text>'
                               % ((xa + xb) / 2, mid + 5, escape(hex_text(v))))
        y += panel_h
        for t, text in notes:
            out.append('<text x="%.1f" y="%d" text-anchor="middle" font-size="11" '
                       'fill="#404080">%s</text>' % (x_of(t), y + 16, escape(text)))
        if notes:
            y += ROW_H
        y += GAP
    out.append('</svg>')
    print("\n".join(out))


if __name__ == "__main__":
    main()
