// A 32-bit memory of 256 words with a write strobe per byte, as a CPU's data
// memory has it: four 8-bit rSDP instances, one per byte lane. Lane k holds
// bits [8k+7:8k] of every word, so byte address 4*w + k is byte k of word w
// (little-endian), and lane k's initialization file is every fourth byte of
// the image from byte k on (see README.md).
//
// A write stores the lanes whose strobe is set, each from its own bits of
// wdata; a read returns the whole word one clock after re, as the instances'
// Bypass read mode does. Reading a word in the cycle it is written is
// undefined, as for any rSDP instance.
module byte_ram (
    input  wire        clk,
    input  wire        reset,   // clears rdata; the stored words stay
    input  wire [3:0]  wstrb,   // write strobe of byte lane 3 .. 0
    input  wire [7:0]  waddr,   // word address of the write
    input  wire [31:0] wdata,
    input  wire        re,      // read enable
    input  wire [7:0]  raddr,   // word address of the read
    output wire [31:0] rdata
);
    ram_lane0 lane0 (.din(wdata[7:0]), .ada(waddr), .clka(clk), .cea(wstrb[0]), .reseta(1'b0),
                     .oce(1'b1), .dout(rdata[7:0]), .adb(raddr), .clkb(clk), .ceb(re),
                     .resetb(reset));
    ram_lane1 lane1 (.din(wdata[15:8]), .ada(waddr), .clka(clk), .cea(wstrb[1]), .reseta(1'b0),
                     .oce(1'b1), .dout(rdata[15:8]), .adb(raddr), .clkb(clk), .ceb(re),
                     .resetb(reset));
    ram_lane2 lane2 (.din(wdata[23:16]), .ada(waddr), .clka(clk), .cea(wstrb[2]), .reseta(1'b0),
                     .oce(1'b1), .dout(rdata[23:16]), .adb(raddr), .clkb(clk), .ceb(re),
                     .resetb(reset));
    ram_lane3 lane3 (.din(wdata[31:24]), .ada(waddr), .clka(clk), .cea(wstrb[3]), .reseta(1'b0),
                     .oce(1'b1), .dout(rdata[31:24]), .adb(raddr), .clkb(clk), .ceb(re),
                     .resetb(reset));
endmodule
