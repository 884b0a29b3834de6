/*
 * Supplies bytes from a string or stream and cuts them into lines through one fixed buffer. fill()
 * refills the buffer only once it is used up, and readLine() gathers a line across as many refills
 * as it takes. The end and a read error both stop the input for good.
 */
#include "modgen/textinput.h"

#include <algorithm>
#include <cstring>

namespace rsdp {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

std::size_t StringSource::read(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, m_text.size());
    std::memcpy(buffer, m_text.data(), count);
    m_text.remove_prefix(count);
    return count;
}

std::size_t StreamSource::read(char* buffer, std::size_t size)
{
    // Reaching the end sets the fail bit along with eof, so fail counts as an error only without
    // eof.
    if (m_error.empty() && (m_stream.bad() || (m_stream.fail() && !m_stream.eof())))
        m_error = "the stream could not be read";
    if (!m_error.empty() || m_stream.eof())
        return 0;
    m_stream.read(buffer, std::streamsize(size));
    const std::size_t count = std::size_t(m_stream.gcount());
    if (m_stream.bad())
        m_error = "the stream could not be read";
    return m_error.empty() ? count : 0;
}

TextInput::TextInput(ByteSource& source) : m_source(source), m_buffer(kBufferSize) {}

bool TextInput::fill()
{
    if (m_atEnd)
        return false;
    m_pos = 0;
    m_end = 0;
    // At the start, read on until a byte-order mark can be told apart.
    do {
        // A source may hand over one or two bytes at a time, so the first fill appends until three
        // are there or the input ends.
        const std::size_t count = m_source.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (count == 0) {
            m_error = m_source.error();
            m_atEnd = true;
            break;
        }
        m_end += count;
    } while (m_atStart && m_end < 3);
    if (m_atStart) {
        m_atStart = false;
        if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
    }
    if (m_atEnd && !m_error.empty()) {
        m_pos = m_end = 0; // nothing read past a failure is handed on
        return false;
    }
    return m_pos < m_end;
}

TextInput::LineStatus TextInput::readLine(std::string& text, int& number)
{
    text.clear();
    number = m_line;
    // Tells an empty line, which is returned, from the end of the input. A last line without a
    // newline is returned too.
    bool any = false;
    while (m_pos < m_end || fill()) {
        any = true;
        const char* start = m_buffer.data() + m_pos;
        const std::size_t available = m_end - m_pos;
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t length =
            newline ? std::size_t(static_cast<const char*>(newline) - start) : available;
        // Tested before appending, so the text stays within the limit.
        if (text.size() + length > kMaxLineLength)
            return LineStatus::TooLong;
        text.append(start, length);
        m_pos += length;
        if (newline) {
            ++m_pos;
            if (m_line < kMaxLine)
                ++m_line;
            break;
        }
    }
    // A line cut short by a read error is not returned as if it were whole.
    if (!any || failed())
        return LineStatus::End;
    // Done after gathering, since the "\r" and "\n" may come in different fills.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return LineStatus::Read;
}

TextInput::LineStatus TextInput::readLineAcross(std::string_view& text, int& number)
{
    const LineStatus status = readLine(m_lineText, number);
    // The view points into m_lineText, which the next call overwrites.
    text = m_lineText;
    return status;
}

} // namespace rsdp
