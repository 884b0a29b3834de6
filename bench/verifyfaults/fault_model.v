// A semi-dual-port RAM with the rSDP module's ports, written from the user
// guide's description of the generated module (ports, behaviour, mixed
// widths, power-up), in the style of a designer's own RTL: the storage and the
// read path in submodules, the registers named for what they do. FAULT picks
// one realistic defect (0: none); verifyfaults.py beside this file lists them.
// Storage: narrow words, DN = depth of the narrower port; the wide port's word
// j holds narrow words j*R ... j*R+R-1, the lowest-numbered in the least
// significant bits.

// The storage: one write port per lane of a port A word, and the port-B word
// at adb, read without a clock.
module fm_store #(
    parameter DA = 2, parameter WA = 8, parameter DB = 2, parameter WB = 8,
    parameter AWA = 1, parameter AWB = 1, parameter AWN = 1,
    parameter FAULT = 0, parameter INIT_FILE = ""
) (
    input wire clka, input wire clkb, input wire cea, input wire reseta,
    input wire [AWA-1:0] ada, input wire [WA-1:0] din,
    input wire [AWB-1:0] adb, output wire [WB-1:0] word
);
    localparam N = WA < WB ? WA : WB;
    localparam RA = WA / N;
    localparam RB = WB / N;
    localparam DN = DA * RA;
    localparam A1 = AWA > 1 ? 1 : 0; // bit 1 of an address, where it has one
    localparam B1 = AWB > 1 ? 1 : 0;
    localparam D1 = WA > 1 ? 1 : 0;

    reg [N-1:0] cells [0:DN-1];
    generate
        if (INIT_FILE != "") begin : content
            initial $readmemh(INIT_FILE, cells);
        end
    endgenerate

    // The write address as the storage takes it.
    reg [AWA-1:0] wa;
    always @* begin
        wa = ada;
        if (FAULT == 1) wa[0] = 1'b0;
        if (FAULT == 3) wa[AWA-1] = 1'b0;
        if (FAULT == 4 && AWA > 1) begin
            wa[0] = ada[A1];
            wa[A1] = ada[0];
        end
        if (FAULT == 7 && ada >= DA) wa = ada - DA;
    end
    wire enable = (FAULT == 13 ? 1'b1 : cea) && !(FAULT == 36 && reseta);
    wire fits = FAULT == 7 ? 1'b1 : (ada < DA) && !(FAULT == 6 && ada == DA - 1);
    reg [WA-1:0] wd;
    always @* begin
        wd = din;
        if (FAULT == 34 && WA > 1) begin
            wd[0] = din[D1];
            wd[D1] = din[0];
        end
        if (FAULT == 32 && RA == 1) wd[WA-1] = 1'b0;
    end

    genvar i;
    generate
        for (i = 0; i < RA; i = i + 1) begin : lane_in
            // Lane i of the port A word goes to storage word wa*RA+L.
            localparam integer L = (RA > 1 && FAULT == 8) ? RA - 1 - i
                                 : (RA > 3 && FAULT == 9) ? (i == 1 ? 2 : i == 2 ? 1 : i)
                                 : (RA == 2 && FAULT == 9) ? 1 - i : i;
            wire [AWN-1:0] at = wa * RA + L;
            if (!(FAULT == 32 && RA > 1 && i == RA - 1)) begin : port
                if (FAULT == 26) begin : on_b
                    always @(posedge clkb)
                        if (enable && fits) cells[at] <= wd[i*N +: N];
                end else if (FAULT == 27) begin : falling
                    always @(negedge clka)
                        if (enable && fits) cells[at] <= wd[i*N +: N];
                end else begin : rising
                    always @(posedge clka)
                        if (enable && fits) cells[at] <= wd[i*N +: N];
                end
            end
        end
    endgenerate

    reg [AWB-1:0] ra;
    always @* begin
        ra = adb;
        if (FAULT == 2) ra[0] = 1'b0;
        if (FAULT == 39) ra[AWB-1] = 1'b0;
        if (FAULT == 5 && AWB > 1) begin
            ra[0] = adb[B1];
            ra[B1] = adb[0];
        end
    end
    generate
        for (i = 0; i < RB; i = i + 1) begin : lane_out
            localparam integer L = (RB > 1 && FAULT == 8) ? RB - 1 - i
                                 : (RB > 3 && FAULT == 9) ? (i == 1 ? 2 : i == 2 ? 1 : i)
                                 : (RB == 2 && FAULT == 9) ? 1 - i : i;
            wire [AWN-1:0] at = ra * RB + L;
            assign word[i*N +: N] = (FAULT == 37 && adb == DB - 1) ? {N{1'b0}} : cells[at];
        end
    endgenerate
endmodule

// The read register ("held") and, in pipeline mode, the output register
// ("shown") that drives dout.
module fm_read_path #(
    parameter WA = 8, parameter WB = 8, parameter PIPE = 0, parameter ASYNC = 0,
    parameter FAULT = 0
) (
    input wire clka, input wire clkb, input wire ceb, input wire oce,
    input wire resetb, input wire reseta, input wire cea, input wire [WA-1:0] din,
    input wire [WB-1:0] word, output wire [WB-1:0] dout
);
    localparam N = WA < WB ? WA : WB;
    localparam [WB-1:0] HELD_RESET = FAULT == 14 ? 1 : 0;
    localparam [WB-1:0] SHOWN_RESET = FAULT == 15 ? 1 : 0;
    localparam [WB-1:0] HELD_POWER_UP = FAULT == 38 ? 1 : 0;
    localparam AS = FAULT == 19 ? !ASYNC : ASYNC;

    // resetb passed through a register on clka (the wrong clock).
    reg reset_a = 1'b0;
    always @(posedge clka) reset_a <= resetb;
    wire reset = (FAULT == 18 ? reset_a : resetb) | (FAULT == 21 ? reseta : 1'b0);
    wire reset_held = FAULT == 16 ? 1'b0 : FAULT == 20 ? reset & ceb : reset;
    wire reset_shown = FAULT == 17 ? 1'b0 : FAULT == 20 ? reset & oce : reset;
    wire load_held = FAULT == 10 ? 1'b1 : FAULT == 12 ? ceb & oce : ceb;
    wire load_shown = FAULT == 11 ? 1'b1 : FAULT == 35 ? oce & ceb : oce;
    reg [WB-1:0] next;
    always @* begin
        next = word;
        if (FAULT == 22 && cea) next[N-1:0] = din[N-1:0];
    end

    reg [WB-1:0] held = HELD_POWER_UP;
    reg [WB-1:0] later = {WB{1'b0}};
    reg [WB-1:0] shown = {WB{1'b0}};
    generate
        if (AS && FAULT == 25) begin : held_async_falling
            always @(negedge clkb or posedge reset_held)
                if (reset_held) held <= HELD_RESET;
                else if (load_held) held <= next;
        end else if (AS) begin : held_async
            always @(posedge clkb or posedge reset_held)
                if (reset_held) held <= HELD_RESET;
                else if (load_held) held <= next;
        end else if (FAULT == 25) begin : held_sync_falling
            always @(negedge clkb)
                if (reset_held) held <= HELD_RESET;
                else if (load_held) held <= next;
        end else begin : held_sync
            always @(posedge clkb)
                if (reset_held) held <= HELD_RESET;
                else if (load_held) held <= next;
        end
        if (AS) begin : shown_async
            always @(posedge clkb or posedge reset_shown)
                if (reset_shown) shown <= SHOWN_RESET;
                else if (load_shown) shown <= FAULT == 24 ? later : held;
        end else begin : shown_sync
            always @(posedge clkb)
                if (reset_shown) shown <= SHOWN_RESET;
                else if (load_shown) shown <= FAULT == 24 ? later : held;
        end
    endgenerate
    // One stage too many.
    always @(posedge clkb)
        if (reset) later <= {WB{1'b0}};
        else if (ceb) later <= held;

    localparam [WB-1:0] TOP = 1 << (WB - 1);
    wire [WB-1:0] out = PIPE && FAULT != 23 ? shown : (FAULT == 24 ? later : held);
    assign dout = FAULT == 33 ? out & ~TOP : out;
endmodule

module fm_ram #(
    parameter DA = 2, parameter WA = 8, parameter DB = 2, parameter WB = 8,
    parameter AWA = 1, parameter AWB = 1, parameter AWN = 1,
    parameter PIPE = 0, parameter ASYNC = 0, parameter FAULT = 0,
    parameter INIT_FILE = ""
) (
    input wire [WA-1:0] din, input wire [AWA-1:0] ada, input wire clka, input wire cea,
    input wire reseta, input wire oce, output wire [WB-1:0] dout, input wire [AWB-1:0] adb,
    input wire clkb, input wire ceb, input wire resetb
);
    wire [WB-1:0] word;
    fm_store #(.DA(DA), .WA(WA), .DB(DB), .WB(WB), .AWA(AWA), .AWB(AWB), .AWN(AWN),
               .FAULT(FAULT), .INIT_FILE(INIT_FILE))
        storage (.clka(clka), .clkb(clkb), .cea(cea), .reseta(reseta), .ada(ada), .din(din),
                 .adb(adb), .word(word));
    fm_read_path #(.WA(WA), .WB(WB), .PIPE(PIPE), .ASYNC(ASYNC), .FAULT(FAULT))
        read_path (.clka(clka), .clkb(clkb), .ceb(ceb), .oce(oce), .resetb(resetb),
                   .reseta(reseta), .cea(cea), .din(din), .word(word), .dout(dout));
endmodule
