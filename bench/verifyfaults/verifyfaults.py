#!/usr/bin/python3
"""The fault table of `ipgen verify --module`.

For each shape of the table an instance is made with `ipgen create`; the
hand-written RAM of fault_model.v is then given to `ipgen verify --module`
once without a fault and once with each fault that an Icarus bench shows on
that shape (against reference.v; a fault that the bench does not see is
skipped as equivalent there). The generated module itself is proven too.
Every outcome and its time goes to OUT/results.tsv, a summary to
OUT/summary.md; the logs of each run stay in OUT/<shape>/.

    bench/verifyfaults/verifyfaults.py [--ipgen build/bin/ipgen] [--out DIR]
        [--jobs 6] [--timeout 120] [--shapes s01,s02] [--faults 0,6,8]
"""

import argparse
import concurrent.futures
import json
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# name, depth A, width A, depth B, width B, pipeline, async reset, init file's port
SHAPES = [
    ("s01", 2, 8, 2, 8, True, True, "A"),
    ("s02", 2, 8, 2, 8, False, False, None),
    ("s03", 6, 4, 6, 4, False, True, "B"),
    ("s04", 30, 32, 480, 2, True, True, None),
    ("s05", 96, 8, 24, 32, False, False, "A"),
    ("s06", 250, 32, 1000, 8, True, False, "B"),
    ("s07", 1000, 8, 250, 32, True, True, "A"),
    ("s08", 500, 4, 500, 4, True, False, None),
    ("s09", 256, 32, 1024, 8, False, True, "A"),
    ("s10", 100, 16, 800, 2, True, False, "B"),
    ("s11", 2048, 4, 256, 32, False, False, "A"),
    ("s12", 64, 32, 2048, 1, True, False, None),
    ("s13", 2048, 1, 64, 32, False, True, "B"),
    ("s14", 1024, 8, 256, 32, True, True, None),
]

# The faults of fault_model.v (FAULT parameter); 28 to 31 change the power-up
# content that the model reads, which this script writes.
FAULTS = {
    1: "write address bit 0 stuck at 0",
    2: "read address bit 0 stuck at 0",
    3: "write address top bit stuck at 0",
    4: "write address bits 0 and 1 swapped",
    5: "read address bits 0 and 1 swapped",
    6: "last port A word not writable",
    7: "write at or beyond depth A wraps to the start",
    8: "lane order of the wide port reversed",
    9: "two lanes of the wide port swapped",
    10: "ceb ignored",
    11: "oce ignored",
    12: "oce gates the read register",
    13: "cea ignored",
    14: "read register resets to 1",
    15: "output register resets to 1",
    16: "read register not reset",
    17: "output register not reset",
    18: "reset taken through a register on clka",
    19: "reset mode swapped (sync/async)",
    20: "reset only with the register's enable",
    21: "reseta resets the read path too",
    22: "din forwarded into a read while cea is high",
    23: "output register skipped",
    24: "one cycle of extra latency",
    25: "read register on the falling clkb edge",
    26: "write on clkb",
    27: "write on the falling clka edge",
    28: "power-up content off by one word",
    29: "first word of the power-up content wrong",
    30: "last word of the power-up content wrong",
    31: "power-up content ignored (zeros)",
    32: "top lane of a wide write dropped (narrow: top data bit)",
    33: "dout top bit stuck at 0",
    34: "din bits 0 and 1 swapped",
    35: "ceb gates the output register",
    36: "writes blocked while reseta is high",
    37: "last port B word reads 0",
    38: "read register powers up as 1",
    39: "read address top bit stuck at 0",
}

BENCH_STEPS = 6000


def address_bits(depth):
    bits = 1
    while (1 << bits) < depth:
        bits += 1
    return bits


class Shape:
    def __init__(self, row):
        (self.name, self.da, self.wa, self.db, self.wb, self.pipe, self.asynch,
         self.init) = row
        self.awa = address_bits(self.da)
        self.awb = address_bits(self.db)
        self.n = min(self.wa, self.wb)
        self.dn = self.da * (self.wa // self.n)
        self.awn = address_bits(self.dn)

    def text(self):
        return "%d x %d, %d x %d, %s, %s, %s" % (
            self.da, self.wa, self.db, self.wb, "pipeline" if self.pipe else "bypass",
            "async" if self.asynch else "sync",
            "init port %s" % self.init if self.init else "no init")

    def content(self):
        """The init file's words (of its port) and the storage's narrow words."""
        narrow = [0] * self.dn
        if not self.init:
            return [], narrow
        depth, width = (self.da, self.wa) if self.init == "A" else (self.db, self.wb)
        rng = random.Random(self.name)
        words = []
        for a in range(depth):
            given = a % 3 == 0 or a == depth - 1
            words.append(rng.getrandbits(width) | 1 if given else 0)
        r = width // self.n
        for a, value in enumerate(words):
            for i in range(r):
                narrow[a * r + i] = (value >> (i * self.n)) & ((1 << self.n) - 1)
        return words, narrow


def faulty_content(narrow, fault):
    words = list(narrow)
    if fault == 28:
        words = words[1:] + [0]
    elif fault == 29:
        words[0] ^= 1
    elif fault == 30:
        words[-1] ^= 1
    elif fault == 31:
        words = [0] * len(words)
    return words


def memh(words, n):
    digits = max(1, (n + 3) // 4)
    return "".join("%0*x\n" % (digits, w) for w in words)


def model_params(s, fault, init_file):
    return ("#(.DA(%d), .WA(%d), .DB(%d), .WB(%d), .AWA(%d), .AWB(%d), .AWN(%d), .PIPE(%d), "
            ".ASYNC(%d), .FAULT(%d), .INIT_FILE(\"%s\"))" % (
                s.da, s.wa, s.db, s.wb, s.awa, s.awb, s.awn, int(s.pipe), int(s.asynch),
                fault, init_file))


def ports(s):
    return ("input wire [%d:0] din, input wire [%d:0] ada, input wire clka, input wire cea,\n"
            "    input wire reseta, input wire oce, output wire [%d:0] dout,\n"
            "    input wire [%d:0] adb, input wire clkb, input wire ceb, input wire resetb"
            % (s.wa - 1, s.awa - 1, s.wb - 1, s.awb - 1))


CONNECT = (".din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta), .oce(oce), "
           ".dout(dout), .adb(adb), .clkb(clkb), .ceb(ceb), .resetb(resetb)")


def module_text(s, fault, init_file):
    model = open(os.path.join(HERE, "fault_model.v")).read()
    return model + "\nmodule %s (\n    %s\n);\n    fm_ram %s\n        ram (%s);\nendmodule\n" % (
        s.name, ports(s), model_params(s, fault, init_file), CONNECT)


def bench_text(s, fault, model_init, reference_init, seed):
    focus_a = sorted({0, 1 % (1 << s.awa), s.da - 1, max(0, s.da - 2),
                      min(s.da, (1 << s.awa) - 1), (1 << s.awa) - 1})
    focus_b = sorted({0, 1 % s.db, s.db - 1, max(0, s.db - 2)})
    pick_a = " ".join("%d: ada = %d;" % (i, v) for i, v in enumerate(focus_a))
    pick_b = " ".join("%d: adb = %d;" % (i, v) for i, v in enumerate(focus_b))
    return """`timescale 1ns/1ns
module tb;
    reg [%(wa1)d:0] din = 0;
    reg [%(awa1)d:0] ada = 0;
    reg [%(awb1)d:0] adb = 0;
    reg clka = 0, cea = 0, reseta = 0, oce = 0, clkb = 0, ceb = 0, resetb = 0;
    wire [%(wb1)d:0] dout_model, dout_reference;
    fm_ram %(mparams)s model (.din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta),
        .oce(oce), .dout(dout_model), .adb(adb), .clkb(clkb), .ceb(ceb), .resetb(resetb));
    ref_ram #(.DA(%(da)d), .WA(%(wa)d), .DB(%(db)d), .WB(%(wb)d), .AWA(%(awa)d), .AWB(%(awb)d),
        .PIPE(%(pipe)d), .ASYNC(%(asyn)d), .INIT_FILE("%(rinit)s")) reference (.din(din), .ada(ada),
        .clka(clka), .cea(cea), .oce(oce), .dout(dout_reference), .adb(adb), .clkb(clkb), .ceb(ceb),
        .resetb(resetb));
    integer seed, step, k;
    task check;
        if (dout_model !== dout_reference) begin
            $display("DIFF step %%0d: model %%h reference %%h", step, dout_model, dout_reference);
            $finish;
        end
    endtask
    initial begin
        seed = %(seed)d;
        step = -1;
        #1 check;
        for (step = 0; step < %(steps)d; step = step + 1) begin
            din = $random(seed);
            k = $random(seed) & 15;
            if (k < 7) case (k %% %(nfa)d) %(picka)s endcase
            else ada = $random(seed);
            k = $random(seed) & 15;
            if (k < 7) case (k %% %(nfb)d) %(pickb)s endcase
            else adb = {$random(seed)} %% %(db)d;
            // (writes rare at first on some seeds, so that reads see the power-up content)
            cea = step < %(quiet)d ? ($random(seed) & 15) == 0 : ($random(seed) & 3) != 0;
            ceb = ($random(seed) & 3) != 0;
            oce = ($random(seed) & 3) != 0;
            reseta = ($random(seed) & 7) == 0;
            resetb = ($random(seed) & 15) == 0;
            #1 check;
            k = $random(seed) & 7;
            if (k < 3) clka = !clka;
            else if (k < 6) clkb = !clkb;
            #1 check;
        end
        $display("SAME");
        $finish;
    end
endmodule
""" % dict(wa1=s.wa - 1, awa1=s.awa - 1, awb1=s.awb - 1, wb1=s.wb - 1,
           mparams=model_params(s, fault, model_init), da=s.da, wa=s.wa, db=s.db, wb=s.wb,
           awa=s.awa, awb=s.awb, pipe=int(s.pipe), asyn=int(s.asynch), rinit=reference_init,
           seed=seed, steps=BENCH_STEPS, quiet=(seed - 1) * BENCH_STEPS // 3, nfa=len(focus_a), picka=pick_a, nfb=len(focus_b),
           pickb=pick_b)


def run(cmd, cwd, log, timeout=None):
    with open(log, "w") as out:
        return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                              timeout=timeout).returncode


def observable(s, fault, shape_dir):
    """Whether the Icarus bench sees `fault` on shape `s`: 'yes', 'no' or an error."""
    d = os.path.join(shape_dir, "sim", "f%02d" % fault)
    os.makedirs(d, exist_ok=True)
    _, narrow = s.content()
    with open(os.path.join(d, "model.memh"), "w") as f:
        f.write(memh(faulty_content(narrow, fault), s.n))
    with open(os.path.join(d, "reference.memh"), "w") as f:
        f.write(memh(narrow, s.n))
    seen = False
    for seed in (1, 2, 3):
        with open(os.path.join(d, "tb.v"), "w") as f:
            f.write(bench_text(s, fault, os.path.join(d, "model.memh"),
                               os.path.join(d, "reference.memh"), seed))
        if run(["iverilog", "-g2005", "-o", "tb.vvp", "tb.v", os.path.join(HERE, "fault_model.v"),
                os.path.join(HERE, "reference.v")], d, os.path.join(d, "iverilog.log")) != 0:
            return "error: iverilog, see " + os.path.join(d, "iverilog.log")
        run(["vvp", "-n", "tb.vvp"], d, os.path.join(d, "vvp%d.log" % seed), timeout=300)
        text = open(os.path.join(d, "vvp%d.log" % seed)).read()
        if "DIFF" in text:
            seen = True
            break
        if "SAME" not in text:
            return "error: vvp, see " + os.path.join(d, "vvp%d.log" % seed)
    return "yes" if seen else "no"


def create_instance(ipgen, s, inst, mi):
    sets = ["DEPTH_A=%d" % s.da, "WIDTH_A=%d" % s.wa, "DEPTH_B=%d" % s.db, "WIDTH_B=%d" % s.wb,
            "READ=%d" % int(s.pipe), "RESET_MODE=%s" % ("false" if s.asynch else "true")]
    if s.init:
        sets += ["MEM_FILE=" + mi, "DIMENSION_MATCH=%d" % (65 if s.init == "A" else 66)]
    cmd = [ipgen, "create", "--dir", inst, "--device", "MX160-FG484-C7", "--name", s.name,
           "--force"]
    for kv in sets:
        cmd += ["--set", kv]
    os.makedirs(inst, exist_ok=True)
    return run(cmd, inst, os.path.join(inst, "create.log")) == 0


def verify_job(ipgen, timeout, s, shape_dir, what):
    """One proof: what is 'generated' or a fault number (0: none)."""
    tag = "generated" if what == "generated" else "f%02d" % what
    inst = os.path.join(shape_dir, "inst-" + tag)
    if not create_instance(ipgen, s, inst, os.path.join(shape_dir, "content.mi")):
        return dict(status="error", seconds=0.0, detail="ipgen create failed: see %s/create.log" % inst)
    cmd = [ipgen, "verify", os.path.join(inst, s.name + ".ipc"), "--json", "--timeout", str(timeout)]
    if what != "generated":
        memh_file = os.path.join(inst, "model.memh")
        _, narrow = s.content()
        with open(memh_file, "w") as f:
            f.write(memh(faulty_content(narrow, what), s.n))
        module = os.path.join(inst, "model.v")
        with open(module, "w") as f:
            f.write(module_text(s, what, memh_file))
        cmd += ["--module", module]
    start = time.monotonic()
    p = subprocess.run(cmd, cwd=inst, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=timeout + 300)
    seconds = time.monotonic() - start
    with open(os.path.join(inst, "verify.out"), "wb") as f:
        f.write(p.stdout)
    with open(os.path.join(inst, "verify.err"), "wb") as f:
        f.write(p.stderr)
    try:
        doc = json.loads(p.stdout.decode())
    except ValueError:
        doc = {}
    status = doc.get("status", "")
    names = {"proven": "proven", "counterexample": "refuted", "not proven": "not proven",
             "failed": "error"}
    outcome = names.get(status, "error")
    if p.returncode < 0:
        outcome = "error"
    detail = doc.get("reason") or doc.get("method") or ""
    if outcome == "error":
        errors = p.stderr.decode(errors="replace").strip().splitlines()
        detail = (errors[0] if errors else "exit %d" % p.returncode)[:200]
    return dict(status=outcome, seconds=seconds, detail=detail.replace("\t", " ").replace("\n", " "))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ipgen", default=os.path.join(ROOT, "build", "bin", "ipgen"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "verifyfaults"))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--timeout", type=int, default=120)
    ap.add_argument("--shapes", default="")
    ap.add_argument("--faults", default="")
    ap.add_argument("--bench-only", action="store_true",
                    help="only tell which faults the Icarus bench sees on each shape")
    args = ap.parse_args()
    if args.jobs < 1 or args.jobs > 6:
        sys.exit("--jobs: 1 to 6")
    shapes = [Shape(r) for r in SHAPES if not args.shapes or r[0] in args.shapes.split(",")]
    faults = [int(f) for f in args.faults.split(",")] if args.faults else sorted(FAULTS)
    ipgen = os.path.abspath(args.ipgen)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    for s in shapes:
        d = os.path.join(out, s.name)
        os.makedirs(d, exist_ok=True)
        words, _ = s.content()
        if s.init:
            width = s.wa if s.init == "A" else s.wb
            with open(os.path.join(d, "content.mi"), "w") as f:
                f.write("#format=hex\n" + memh(words, width))

    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
    # The bench first: the model without a fault must match the reference.
    sims = {(s.name, f): pool.submit(observable, s, f, os.path.join(out, s.name))
            for s in shapes for f in [0] + faults}
    seen = {k: v.result() for k, v in sims.items()}
    for s in shapes:
        if seen[(s.name, 0)] != "no":
            sys.exit("%s: the model without a fault differs from the reference in Icarus (%s)"
                     % (s.name, seen[(s.name, 0)]))
    errors = [(k, v) for k, v in seen.items() if v.startswith("error")]
    if errors:
        sys.exit("the bench failed: %s" % errors[:3])

    if args.bench_only:
        for s in shapes:
            print("%s (%s): not seen: %s" % (s.name, s.text(), " ".join(
                str(f) for f in faults if seen[(s.name, f)] != "yes")))
        return
    jobs = {}
    for s in shapes:
        d = os.path.join(out, s.name)
        for what in ["generated", 0] + [f for f in faults if f != 0]:
            if what in ("generated", 0) or seen[(s.name, what)] == "yes":
                jobs[(s.name, what)] = pool.submit(verify_job, ipgen, args.timeout, s, d, what)
    rows = []
    with open(os.path.join(out, "results.tsv"), "w") as table:
        table.write("shape\tconfiguration\tmodule\tfault\toutcome\tseconds\tdetail\n")
        for s in shapes:
            for what in ["generated", 0] + [f for f in faults if f != 0]:
                if (s.name, what) not in jobs:
                    r = dict(status="skipped (not observable)", seconds=0.0, detail="")
                else:
                    r = jobs[(s.name, what)].result()
                label = "generated" if what == "generated" else "model"
                fault = "" if what == "generated" else ("none" if what == 0 else FAULTS[what])
                row = (s.name, s.text(), label, what if what != "generated" else "", fault, r)
                rows.append(row)
                table.write("%s\t%s\t%s\t%s\t%s\t%.1f\t%s\n" % (
                    s.name, s.text(), label, fault, r["status"], r["seconds"], r["detail"]))
                table.flush()
                print("%s %s %s: %s %.1f s %s" % (s.name, label, fault, r["status"], r["seconds"],
                                                  r["detail"][:100]), flush=True)
    summarize(rows, os.path.join(out, "summary.md"), args.timeout)


def summarize(rows, path, timeout):
    counts = {}
    refute_times = []
    bad = []
    for name, text, label, what, fault, r in rows:
        expected = "proven" if what in ("", 0) else "refuted"
        if r["status"].startswith("skipped"):
            key = "skipped"
        elif expected == "proven":
            key = "correct module " + r["status"]
        elif r["status"] == "proven":
            key = "FALSE PROVEN"
        else:
            key = "fault " + r["status"]
        counts[key] = counts.get(key, 0) + 1
        if key == "fault refuted":
            refute_times.append(r["seconds"])
        if key not in ("skipped", "fault refuted", "correct module proven"):
            bad.append("| %s | %s | %s | %s | %.1f | %s |" % (name, text, fault or label, r["status"],
                                                        r["seconds"], r["detail"][:160]))
    lines = ["# ipgen verify --module: fault table (--timeout %d)" % timeout, ""]
    for k in sorted(counts):
        lines.append("- %s: %d" % (k, counts[k]))
    if refute_times:
        lines.append("- time to refute: median %.1f s, max %.1f s" % (
            statistics.median(refute_times), max(refute_times)))
    lines += ["", "| shape | configuration | fault | outcome | s | detail |", "|---|---|---|---|---|---|"]
    lines += bad
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines[:12]))


if __name__ == "__main__":
    main()
