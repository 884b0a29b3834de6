// Self-checking test bench for one generated rSDP module (Icarus Verilog).
//
// Compile with the module's name in the macro DUT and its port widths as
// parameters, run with the vector file as a plusarg:
//   iverilog -g2005 -DDUT=name -Ptb_rsdp.WA=8 -Ptb_rsdp.WB=32 -Ptb_rsdp.AWA=10 \
//            -Ptb_rsdp.AWB=8 -o sim tb_rsdp.v name.v
//   vvp sim +vectors=name.vec
//
// Each line of the vector file is one cycle of 10 time units, binary fields
// separated by one blank:
//   pulse_a pulse_b cea ada din ceb adb oce resetb reseta dout_mid dout_end
// The inputs are applied at the start of the cycle; clka rises at +2 when
// pulse_a is 1, clkb at +4 when pulse_b is 1. dout is compared with dout_mid
// at +3 (after an asynchronous reset has acted, before clkb rises) and with
// dout_end at +8. The last line printed is "RESULT errors=<n> cycles=<n>".
module tb_rsdp;
    parameter WA = 1;
    parameter WB = 1;
    parameter AWA = 1;
    parameter AWB = 1;
    localparam MAX_REPORTS = 10;

    reg  [WA-1:0]  din = 0;
    reg  [AWA-1:0] ada = 0;
    reg            clka = 0, cea = 0, reseta = 0, oce = 0;
    wire [WB-1:0]  dout;
    reg  [AWB-1:0] adb = 0;
    reg            clkb = 0, ceb = 0, resetb = 0;

    reg            pulse_a, pulse_b;
    reg  [WB-1:0]  dout_mid, dout_end;
    integer        fd, fields, cycles, errors;
    reg  [8*1024-1:0] path;

    `DUT dut (
        .din(din), .ada(ada), .clka(clka), .cea(cea), .reseta(reseta), .oce(oce),
        .dout(dout), .adb(adb), .clkb(clkb), .ceb(ceb), .resetb(resetb)
    );

    task check(input [WB-1:0] expected, input [8*8-1:0] when);
        begin
            if (dout !== expected) begin
                if (errors < MAX_REPORTS)
                    $display("MISMATCH cycle %0d (%0s): dout=%b expected %b",
                             cycles, when, dout, expected);
                errors = errors + 1;
            end
        end
    endtask

    initial begin
        cycles = 0;
        errors = 0;
        if (!$value$plusargs("vectors=%s", path)) begin
            $display("RESULT no +vectors=FILE given");
            $finish;
        end
        fd = $fopen(path, "r");
        if (fd == 0) begin
            $display("RESULT cannot open %0s", path);
            $finish;
        end
        while (!$feof(fd)) begin
            fields = $fscanf(fd, "%b %b %b %b %b %b %b %b %b %b %b %b\n", pulse_a, pulse_b,
                             cea, ada, din, ceb, adb, oce, resetb, reseta, dout_mid, dout_end);
            if (fields == 12) begin
                #2 clka = pulse_a;
                #1 check(dout_mid, "mid");
                #1 clkb = pulse_b;
                #1 clka = 0;
                #2 clkb = 0;
                #1 check(dout_end, "end");
                #2 cycles = cycles + 1;
            end else if (fields > 0) begin
                $display("RESULT bad vector line after cycle %0d", cycles);
                $finish;
            end
        end
        $display("RESULT errors=%0d cycles=%0d", errors, cycles);
        $finish;
    end
endmodule
