#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/LineCodec.h"

// The bytes of one fuzz input, read front to back; zeros once they run out.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() { return uint32_t(Byte()) << 24 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 8 | Byte(); }

    // Up to `most` bytes as a text a line can carry: what it cannot carry becomes a field
    // separator, which commands are cut at.
    QString Text(int most)
    {
        const int n = std::min<int>(Byte() % (most + 1), int(m_size - m_at));
        QString text;
        for (int k = 0; k < n; ++k) {
            const uint8_t c = Byte();
            text += LineCodec::InCharacterSet(c) ? QChar(char16_t(c)) : QChar(u'|');
        }
        return text;
    }

    // Up to `most` bytes as they stand.
    QByteArray Raw(int most)
    {
        const int n = std::min<int>(Byte() % (most + 1), int(m_size - m_at));
        const QByteArray bytes(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += size_t(n);
        return bytes;
    }

    template <size_t N>
    QString OneOf(const std::array<const char*, N>& list)
    {
        return QString::fromLatin1(list[Byte() % N]);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
