#pragma once

#include <cstdint>
#include <random>

// The shared random generator: a real in [0, 1) and integers in a range.
class RandomGen
{
public:
    RandomGen();                       // seeded from the system's entropy
    explicit RandomGen(uint64_t seed);
    void Seed(uint64_t seed);
    double Number();                   // [0, 1)
    int InRange(int low, int high);    // both ends included
    std::mt19937_64& Engine() { return m_engine; }

private:
    std::mt19937_64 m_engine;
};
