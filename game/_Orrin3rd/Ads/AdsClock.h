#pragma once

#include <chrono>

/// The advertisement code's clocks: a steady clock for shelf lives and the UTC wall clock for the pause
/// and app-open rules. Tests move both forward together.
struct AdsClock {
    static std::chrono::steady_clock::time_point Steady() { return std::chrono::steady_clock::now() + offset(); }
    static std::chrono::system_clock::time_point Utc() {
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(offset());
    }
    /// Moves both clocks forward by `seconds` (tests).
    static void Advance(double seconds) {
        offset() += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }
    static void ResetOffset() { offset() = {}; }

private:
    static std::chrono::steady_clock::duration& offset() {
        static std::chrono::steady_clock::duration value{};
        return value;
    }
};
