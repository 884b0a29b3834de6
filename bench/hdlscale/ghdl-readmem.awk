# Moves each power-up block that ghdl --synth --out=verilog writes for a
# memory (one statement per word, which Yosys 0.23 reads in quadratic time)
# into a $readmemb file of its words in ascending address order; leaves every
# other line, and any block that does not set each word 0 ... N-1 of one
# memory exactly once, as it is.
# Usage: awk -v data=WORDS.memb -f ghdl-readmem.awk ghdl_out.v > yosys_in.v
function flush(   i) { for (i = 0; i < n; i++) print block[i]; n = 0; held = 0; delete word }
/^  initial begin$/ { if (held) flush(); held = 1; n = 0; mem = ""; block[n++] = $0; next }
held && /^    [A-Za-z_][A-Za-z0-9_$]*\[[0-9]+\] = [0-9]+'b[01]+;$/ {
    split($0, f, /[][ =;']+/)  # f[2] memory, f[3] index, f[5] "b" and the bits
    if (mem == "") mem = f[2]
    k = f[3] + 0  # a numeric index: mawk stores and finds it several times faster
    if (f[2] != mem || (k in word)) mem = "-"
    word[k] = substr(f[5], 2); block[n++] = $0; next
}
held && /^    end$/ {
    ok = mem != "" && mem != "-"
    for (i = 0; ok && i < n - 1; i++) if (!(i in word)) ok = 0
    if (!ok) { block[n++] = $0; flush(); next }
    for (i = 0; i < n - 1; i++) print word[i] > data
    close(data)
    print "  initial $readmemb(\"" data "\", " mem ");"
    n = 0; held = 0; delete word; next
}
held { flush() }
{ print }
