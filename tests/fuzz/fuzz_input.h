#pragma once
// Reading a fuzz input: a small cursor that hands out bytes, small numbers and texts, so that
// one input both configures the code under test and feeds it. Never reads past the end: an
// exhausted input gives zeros and empty texts.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A number from -128 to 127 (positions, sizes, decimals: negative ones included).
    int small() { return int(int8_t(byte())); }
    double real()
    {
        double v = 0;
        uint8_t b[sizeof v] = {};
        for (auto &x : b)
            x = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    // Up to the next 0 byte (or the end), as Latin-1: one character per byte, as the ports read.
    QString latin1Field()
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0)
            ++m_pos;
        const QString s = QString::fromLatin1(reinterpret_cast<const char *>(m_data + start), qsizetype(m_pos - start));
        if (m_pos < m_size)
            ++m_pos;
        return s;
    }
    QString utf8Field()
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0)
            ++m_pos;
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m_data + start), qsizetype(m_pos - start));
        if (m_pos < m_size)
            ++m_pos;
        return s;
    }
    // Everything left.
    QString latin1Rest()
    {
        const QString s = QString::fromLatin1(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(m_size - m_pos));
        m_pos = m_size;
        return s;
    }
    QString utf8Rest()
    {
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(m_size - m_pos));
        m_pos = m_size;
        return s;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Stops the run where a property of the code under test does not hold (a crash libFuzzer and
// the replay driver both report with the input).
[[noreturn]] void fail(const char *what);
inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

} // namespace fuzz
