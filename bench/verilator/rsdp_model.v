// A minimal hand-written model of the RAM that bench_verilator generates:
// 1024 words of 8 bits written on port A, 256 words of 32 bits read on port
// B (word j of B is words 4j ... 4j+3 of A, least significant first), an
// output register (pipeline) and a synchronous reset of both registers.
module rsdp_model (
    input  wire [7:0]  din,
    input  wire [9:0]  ada,
    input  wire        clka,
    input  wire        cea,
    input  wire        reseta,
    input  wire        oce,
    output wire [31:0] dout,
    input  wire [7:0]  adb,
    input  wire        clkb,
    input  wire        ceb,
    input  wire        resetb
);
    reg [7:0] mem [0:1023];
    reg [31:0] read_data = 32'd0;
    reg [31:0] out_data = 32'd0;

    integer k;
    initial for (k = 0; k < 1024; k = k + 1) mem[k] = 8'd0;

    always @(posedge clka)
        if (cea)
            mem[ada] <= din;

    always @(posedge clkb) begin
        if (resetb) begin
            read_data <= 32'd0;
            out_data <= 32'd0;
        end else begin
            if (ceb)
                read_data <= {mem[{adb, 2'd3}], mem[{adb, 2'd2}], mem[{adb, 2'd1}], mem[{adb, 2'd0}]};
            if (oce)
                out_data <= read_data;
        end
    end
    assign dout = out_data;

    wire unused = reseta;
endmodule
