/*
 * Wraps one 64-bit Mersenne Twister, seeded from entropy or from a given seed, with uniform draws.
 */
#include "shell/RandomGen.h"

namespace {
uint64_t EntropySeed()
{
    std::random_device rd;
    // Two random_device draws are combined, one shifted into the high half.
    return (uint64_t(rd()) << 32) ^ rd();
}
}

RandomGen::RandomGen() : m_engine(EntropySeed()) {}

RandomGen::RandomGen(uint64_t seed) : m_engine(seed) {}

void RandomGen::Seed(uint64_t seed)
{
    m_engine.seed(seed);
}

double RandomGen::Number()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

int RandomGen::InRange(int low, int high)
{
    if (high < low)
        return low;
    return std::uniform_int_distribution<int>(low, high)(m_engine);
}
