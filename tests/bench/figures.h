#pragma once

#include <chrono>
#include <cstdio>

namespace bench {

template <class Work>
double SecondsFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Ends a figure's lines with its goal and whether that was met, and passes the latter on.
inline bool Verdict(bool met, const char* goal)
{
    std::printf("  goal: %s - %s\n\n", goal, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

} // namespace bench
