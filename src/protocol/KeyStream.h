#pragma once

#include <cstdint>
#include <random>

// One key-stream generator of a link. Both ends seed theirs with the same stamp value and must
// draw the same reals, so the real is built from the raw 32-bit outputs by a fixed formula rather
// than by a library distribution, whose results differ between standard libraries.
class KeyStream
{
public:
    explicit KeyStream(uint32_t seed);
    // A real in [0, 1) with 53 random bits: from two consecutive outputs a and b,
    // ((a >> 5) * 2^26 + (b >> 6)) / 2^53.
    double Number();

private:
    std::mt19937 m_engine;
};
