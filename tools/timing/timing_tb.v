// Drives a bypass and a pipeline rSDP module of 16 x 8 words with the same
// signals for the timing diagram of the user guide (tools/timing/make.sh):
// three writes through port A, then three reads through port B.
`timescale 1ns / 1ps
module timing_tb;
    reg        clk = 0;
    reg        cea = 0, ceb = 0, oce = 0, reseta = 0, resetb = 0;
    reg  [3:0] ada = 0, adb = 0;
    reg  [7:0] din = 0;
    wire [7:0] dout_bypass, dout_pipeline;

    timing_bypass bypass(.din(din), .ada(ada), .clka(clk), .cea(cea), .reseta(reseta),
                         .oce(oce), .dout(dout_bypass), .adb(adb), .clkb(clk), .ceb(ceb),
                         .resetb(resetb));
    timing_pipeline pipeline(.din(din), .ada(ada), .clka(clk), .cea(cea), .reseta(reseta),
                             .oce(oce), .dout(dout_pipeline), .adb(adb), .clkb(clk), .ceb(ceb),
                             .resetb(resetb));

    always #5 clk = ~clk;  // rising edges at 5, 15, 25, ... ns

    // Inputs change 2 ns after a rising edge, so each is stable at the next one.
    task step;
        begin
            @(posedge clk);
            #2;
        end
    endtask

    initial begin
        $dumpfile("timing.vcd");
        $dumpvars(0, clk, cea, ada, din, ceb, adb, oce, dout_bypass, dout_pipeline);
        #2;
        // Writes: words 1, 2, 3 get 8'h11, 8'h22, 8'h33; with cea low, nothing.
        step; cea = 1; ada = 1; din = 8'h11;
        step; ada = 2; din = 8'h22;
        step; ada = 3; din = 8'h33;
        step; cea = 0; ada = 4; din = 8'h44;
        step;
        step;
        // Reads of words 1, 2, 3; the pipeline's output register enabled by oce.
        step; ceb = 1; oce = 1; adb = 1;
        step; adb = 2;
        step; adb = 3;
        step; ceb = 0; adb = 4;
        step;
        step;
        step;
        $finish;
    end
endmodule
