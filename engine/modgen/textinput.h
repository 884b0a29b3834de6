#pragma once

#include <cstddef>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Where the readers of initialization files take their text from: a source of
// bytes (a file opened by the host, a string, a std::istream) read through a
// fixed buffer, so that a reader holds no more of a file than one line or one
// word of it at a time.

namespace rsdp {

// A source of bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; their count, 0 at the end of the
    // input and when reading failed (then error() says why).
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Why the last read failed, in words ("Input/output error"); empty while
    // no read has failed.
    virtual std::string error() const = 0;
};

// The bytes of a string that outlives the source.
class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view text) : m_text(text) {}
    std::size_t read(char* buffer, std::size_t size) override;
    std::string error() const override { return {}; }

private:
    std::string_view m_text;
};

// The bytes of a stream. A stream gives no reason when it goes bad: its
// error says only that it could not be read.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(std::istream& stream) : m_stream(stream) {}
    std::size_t read(char* buffer, std::size_t size) override;
    std::string error() const override { return m_error; }

private:
    std::istream& m_stream;
    std::string m_error;
};

// Text read byte by byte or line by line, counting lines. A UTF-8 byte-order
// mark at the very start is skipped. A read error ends the input like its
// end does; failed() tells the two apart.
class TextInput {
public:
    // The longest line readLine() returns: far more than any line of an
    // initialization file holds, so that only a file that is not one (or a
    // run of NUL bytes) reaches it.
    static constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;
    // The last line number counted: lines beyond it are counted as it.
    static constexpr int kMaxLine = 2147483647;

    explicit TextInput(ByteSource& source);

    // The next byte (0 to 255), or -1 at the end of the input.
    int get()
    {
        if (m_pos == m_end && !fill())
            return -1;
        const unsigned char c = static_cast<unsigned char>(m_buffer[m_pos++]);
        if (c == '\n' && m_line < kMaxLine)
            ++m_line;
        return c;
    }
    // The next byte without taking it, or -1 at the end of the input.
    int peek()
    {
        if (m_pos == m_end && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }
    // The number of the line the next byte is on, from 1.
    int line() const { return m_line; }

    enum class LineStatus {
        Read,   // a line is in `text`
        End,    // no line left
        TooLong // the line holds more than kMaxLineLength bytes; not read on
    };
    // The next line, without its "\n" or "\r\n", and its number.
    LineStatus readLine(std::string& text, int& number);
    // The same as a view, valid until the next read: into the buffer when the
    // line lies whole in it, so that most lines are never copied.
    LineStatus readLine(std::string_view& text, int& number)
    {
        // Inline for a line that lies whole in the buffer, as most do.
        if (m_pos < m_end) {
            const char* start = m_buffer.data() + m_pos;
            const void* newline = std::memchr(start, '\n', m_end - m_pos);
            const std::size_t length =
                newline ? std::size_t(static_cast<const char*>(newline) - start) : 0;
            if (newline && length <= kMaxLineLength) {
                number = m_line;
                m_pos += length + 1;
                if (m_line < kMaxLine)
                    ++m_line;
                text = std::string_view(start, length);
                if (!text.empty() && text.back() == '\r')
                    text.remove_suffix(1);
                return LineStatus::Read;
            }
        }
        return readLineAcross(text, number);
    }

    // The bytes read into the buffer and not yet taken, without reading
    // more: for a reader that takes a run of whole lines straight from it.
    std::string_view buffered() const
    {
        return std::string_view(m_buffer.data() + m_pos, m_end - m_pos);
    }
    // Takes the first `bytes` of buffered(), which hold `lines` whole lines.
    void skip(std::size_t bytes, int lines)
    {
        m_pos += bytes;
        m_line = lines > kMaxLine - m_line ? kMaxLine : m_line + lines;
    }

    // Whether reading stopped on a read error rather than at the end.
    bool failed() const { return !m_error.empty(); }
    // The source's reason for the read error.
    const std::string& error() const { return m_error; }

private:
    // readLine() for a line that the buffer does not hold whole.
    LineStatus readLineAcross(std::string_view& text, int& number);


    bool fill();

    ByteSource& m_source;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    int m_line = 1;
    bool m_atStart = true;
    bool m_atEnd = false;
    std::string m_error;
    std::string m_lineText; // a line that readLine(std::string_view&) had to copy
};

} // namespace rsdp
