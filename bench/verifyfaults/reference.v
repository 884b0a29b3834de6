// The documented RAM as a simulation model only (no synthesis): the yardstick
// against which the Icarus bench tells whether a fault of fault_model.v shows
// on a shape at all. One flat memory of narrow words, written and read a lane
// at a time in loops.
module ref_ram #(
    parameter DA = 2, parameter WA = 8, parameter DB = 2, parameter WB = 8,
    parameter AWA = 1, parameter AWB = 1, parameter PIPE = 0, parameter ASYNC = 0,
    parameter INIT_FILE = "ref.memh"
) (
    input wire [WA-1:0] din, input wire [AWA-1:0] ada, input wire clka, input wire cea,
    input wire oce, output wire [WB-1:0] dout,
    input wire [AWB-1:0] adb, input wire clkb, input wire ceb, input wire resetb
);
    localparam N = WA < WB ? WA : WB;
    reg [N-1:0] mem [0:DA*(WA/N)-1];
    initial $readmemh(INIT_FILE, mem);

    integer w;
    always @(posedge clka)
        if (cea && ada < DA)
            for (w = 0; w < WA / N; w = w + 1)
                mem[ada * (WA / N) + w] <= din >> (w * N);

    reg [WB-1:0] word;
    integer r;
    always @* begin
        word = 0;
        for (r = 0; r < WB / N; r = r + 1)
            word = word | (mem[adb * (WB / N) + r] << (r * N));
    end

    reg [WB-1:0] read_reg = 0;
    reg [WB-1:0] out_reg = 0;
    always @(posedge clkb)
        if (!ASYNC && resetb) begin
            read_reg <= 0;
            out_reg <= 0;
        end else if (!resetb) begin
            if (ceb) read_reg <= word;
            if (oce) out_reg <= read_reg;
        end
    always @(resetb or clkb)
        if (ASYNC && resetb) begin
            read_reg <= 0;
            out_reg <= 0;
        end
    assign dout = PIPE ? out_reg : read_reg;
endmodule
