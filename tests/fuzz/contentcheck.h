#pragma once

#include "fuzzcheck.h"

#include "modgen/mifile.h"

// What a reader returns for a `depth` x `width` port, errors or words: each
// message names `source` and holds no control byte; a file with errors
// gives no words (and no warnings or notes, whose messages are held to
// the same rules); the words ascend, each address once, inside the port, no
// wider than the port.
inline void checkContent(const rsdp::MiContent& content, const std::string& source,
                         std::int64_t depth, std::int64_t width)
{
    for (const std::string& e : content.errors) {
        FUZZ_CHECK(e.compare(0, source.size() + 1, source + ":") == 0);
        FUZZ_CHECK(printable(e));
    }
    if (!content.errors.empty()) {
        FUZZ_CHECK(content.words.empty());
        FUZZ_CHECK(content.warnings.empty() && content.notes.empty());
        return;
    }
    for (const auto* list : {&content.warnings, &content.notes}) {
        for (const std::string& m : *list) {
            FUZZ_CHECK(m.compare(0, source.size() + 1, source + ":") == 0);
            FUZZ_CHECK(printable(m));
        }
    }
    for (std::size_t i = 0; i < content.words.size(); ++i) {
        const rsdp::PackedWords::Word w = content.words[i];
        FUZZ_CHECK(w.address < std::uint64_t(depth));
        FUZZ_CHECK(w.bitLength() <= width);
        if (i > 0)
            FUZZ_CHECK(content.words[i - 1].address < w.address);
    }
}
