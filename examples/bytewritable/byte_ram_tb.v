// Test bench of byte_ram: the power-up content against image.bin, then byte,
// half-word and word writes (directed, then random), each read back and
// compared with a plain array of 32-bit words that the bench updates itself.
// Prints "PASS" and the number of each kind of access, or "FAIL" and each
// mismatch. Run from the directory that holds image.bin.
`timescale 1ns / 1ps
module byte_ram_tb;
    reg         clk = 1'b0;
    reg         reset = 1'b0;
    reg  [3:0]  wstrb = 4'b0000;
    reg  [7:0]  waddr = 8'd0;
    reg  [31:0] wdata = 32'd0;
    reg         re = 1'b0;
    reg  [7:0]  raddr = 8'd0;
    wire [31:0] rdata;

    byte_ram dut (.clk(clk), .reset(reset), .wstrb(wstrb), .waddr(waddr), .wdata(wdata),
                  .re(re), .raddr(raddr), .rdata(rdata));

    always #5 clk = ~clk;

    reg [7:0]  image [0:1023];  // the image, byte by byte
    reg [31:0] model [0:255];   // what each word must hold
    integer fd, got, i, k, errors, reads, bytes, halves, words, seed;
    reg [9:0]  addr;            // a byte address
    reg [31:0] value;

    // Reads word a in a cycle of its own and compares it with the model.
    task check_word(input [7:0] a);
        begin
            @(negedge clk);
            re = 1'b1;
            raddr = a;
            @(posedge clk);
            #1 re = 1'b0;
            reads = reads + 1;
            if (rdata !== model[a]) begin
                errors = errors + 1;
                $display("FAIL: word %0d (byte address %0d) reads %h, expected %h",
                         a, a * 4, rdata, model[a]);
            end
        end
    endtask

    // Writes the lanes of word a that strobe s selects, in a cycle of its own.
    task write_word(input [7:0] a, input [3:0] s, input [31:0] d);
        begin
            @(negedge clk);
            wstrb = s;
            waddr = a;
            wdata = d;
            @(posedge clk);
            #1 wstrb = 4'b0000;
            for (k = 0; k < 4; k = k + 1)
                if (s[k])
                    model[a][8 * k +: 8] = d[8 * k +: 8];
        end
    endtask

    // A CPU's stores: the value on every lane it may go to, the strobe
    // selecting the bytes it covers.
    task store_byte(input [9:0] b, input [7:0] v);
        begin
            write_word(b[9:2], 4'b0001 << b[1:0], {4{v}});
            bytes = bytes + 1;
        end
    endtask

    task store_half(input [9:0] b, input [15:0] v);  // b even
        begin
            write_word(b[9:2], 4'b0011 << b[1:0], {2{v}});
            halves = halves + 1;
        end
    endtask

    task store_word(input [9:0] b, input [31:0] v);  // b a multiple of 4
        begin
            write_word(b[9:2], 4'b1111, v);
            words = words + 1;
        end
    endtask

    initial begin
        errors = 0; reads = 0; bytes = 0; halves = 0; words = 0; seed = 7;
        fd = $fopen("image.bin", "rb");
        if (fd == 0) begin
            $display("FAIL: cannot open image.bin");
            $finish;
        end
        got = $fread(image, fd);
        $fclose(fd);
        if (got != 1024) begin
            $display("FAIL: image.bin: read %0d bytes, expected 1024", got);
            $finish;
        end
        for (i = 0; i < 256; i = i + 1)
            model[i] = {image[4 * i + 3], image[4 * i + 2], image[4 * i + 1], image[4 * i]};

        // Power-up: each word as the image's four bytes.
        for (i = 0; i < 256; i = i + 1)
            check_word(i);

        // Each lane and each half on its own, then whole words.
        for (i = 0; i < 4; i = i + 1) begin
            store_byte(40 + i, 8'hA0 + i);
            check_word(10);
        end
        store_half(46, 16'hBEEF); check_word(11);
        store_half(44, 16'hCAFE); check_word(11);
        store_word(48, 32'h01234567); check_word(12);
        store_byte(49, 8'h5A); check_word(12);

        // Random stores, each read back, with a read of another word after.
        for (i = 0; i < 1500; i = i + 1) begin
            addr = $random(seed);
            value = $random(seed);
            case ($unsigned($random(seed)) % 3)
                0: store_byte(addr, value[7:0]);
                1: store_half({addr[9:1], 1'b0}, value[15:0]);
                default: store_word({addr[9:2], 2'b00}, value);
            endcase
            check_word(addr[9:2]);
            check_word($random(seed));
        end

        for (i = 0; i < 256; i = i + 1)
            check_word(i);
        if (errors == 0)
            $display("PASS: %0d reads; %0d byte, %0d half-word and %0d word writes",
                     reads, bytes, halves, words);
        else
            $display("FAIL: %0d of %0d reads differ", errors, reads);
        $finish;
    end
endmodule
