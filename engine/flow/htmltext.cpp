/*
 * Escapes text byte by byte for use in markup; it must be applied once, since a second pass would
 * escape the ampersands of the first.
 */
#include "flow/htmltext.h"

#include <cstdio>

namespace rsdp {

std::string htmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // The unsigned value keeps UTF-8 bytes from 0x80 up out of this branch. A carriage
            // return becomes the four characters \x0D, which with the closing null fit the buffer.
            if ((c < 0x20 && ch != '\t' && ch != '\n') || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

} // namespace rsdp
