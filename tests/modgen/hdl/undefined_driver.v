// Drives one generated rSDP module from a vector file and logs its dout, for
// the comparison of simulators on the reads that the module leaves
// undefined (Icarus Verilog, Verilator --binary --timing).
//
// One cycle of 10 time units per line, fields separated by one blank:
//   pulse_a pulse_b order cea ada din ceb adb oce resetb
// pulse_a, pulse_b and order are decimal, the others binary. The inputs are
// applied at +0. order 0: clka rises at +2 (pulse_a), clkb at +4 (pulse_b);
// order 1: both at +4 in one step; order 2: both at +4, clkb a step after
// clka; order 3: both at +4, clka a step after clkb (Verilator, which has no
// #0, raises them one after the other in one step). Both fall at +6; at +8
// the driver prints "<NAME> <cycle> <dout in binary>".
module undefined_driver #(
    parameter NAME = "u",
    parameter VECTORS = "u.vec",
    parameter WA = 1,
    parameter WB = 1,
    parameter AWA = 1,
    parameter AWB = 1
) (
    output reg [WA-1:0]  din,
    output reg [AWA-1:0] ada,
    output reg           clka,
    output reg           cea,
    output reg           reseta,
    output reg           oce,
    input  wire [WB-1:0] dout,
    output reg [AWB-1:0] adb,
    output reg           clkb,
    output reg           ceb,
    output reg           resetb
);
    integer fd, fields, cycle, pulse_a, pulse_b, order;

    initial begin
        din = 0; ada = 0; clka = 0; cea = 0; reseta = 0; oce = 0;
        adb = 0; clkb = 0; ceb = 0; resetb = 0;
        cycle = 0;
        fd = $fopen(VECTORS, "r");
        if (fd == 0) begin
            $display("%0s RESULT cannot open %0s", NAME, VECTORS);
            $finish;
        end
        while (!$feof(fd)) begin
            fields = $fscanf(fd, "%d %d %d %b %b %b %b %b %b %b\n", pulse_a, pulse_b, order,
                             cea, ada, din, ceb, adb, oce, resetb);
            if (fields == 10) begin
                #2;
                if (order == 0 && pulse_a != 0)
                    clka = 1'b1;
                #2;
                case (order)
                0: clkb = pulse_b != 0;
                1: begin
                    clka = 1'b1;
                    clkb = 1'b1;
                end
                2: begin
                    clka = 1'b1;
`ifdef VERILATOR
                    clkb = 1'b1;
`else
                    #0 clkb <= 1'b1;
`endif
                end
                default: begin
                    clkb = 1'b1;
`ifdef VERILATOR
                    clka = 1'b1;
`else
                    #0 clka <= 1'b1;
`endif
                end
                endcase
                #2;
                clka = 1'b0;
                clkb = 1'b0;
                #2 $display("%0s %0d %b", NAME, cycle, dout);
                #2 cycle = cycle + 1;
            end else if (fields > 0) begin
                $display("%0s RESULT bad vector line after cycle %0d", NAME, cycle);
                $finish;
            end
        end
        $display("%0s RESULT cycles=%0d", NAME, cycle);
    end
endmodule
