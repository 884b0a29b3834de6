#pragma once

#include <string>

namespace rsdp {

// `text` for HTML and SVG element content and attribute values: "&", "<",
// ">", '"' and "'" as character references, and every byte below 0x20 other
// than a tab or line end shown as "\xHH", which no page may hold.
std::string htmlText(const std::string& text);

} // namespace rsdp
