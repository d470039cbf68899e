/*
 * Turns a seeded Mersenne Twister's raw outputs into reals by fixed arithmetic.
 */
#include "protocol/KeyStream.h"

KeyStream::KeyStream(uint32_t seed) : m_engine(seed) {}

double KeyStream::Number()
{
    const uint32_t a = m_engine() >> 5;
    const uint32_t b = m_engine() >> 6;
    return (a * 67108864.0 + b) / 9007199254740992.0;
}
