#pragma once

#include "dsp/ChainEngine.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace dsptest
{
// Whether the engine can run its equaliser in four lanes here (built with them, on a processor
// with AVX); a render asked for four lanes must check that it got them.
inline bool fourLanesAvailable()
{
    velmora::ChainEngine engine;
    engine.useWideLanes (true);
    return engine.usesWideLanes();
}

// 64-bit FNV-1a over exact bit patterns: two renders agree only if every value is the same to
// the last bit (and a +0 is not a -0).
struct Checksum
{
    std::uint64_t value = 14695981039346656037ull;

    void addBytes (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }

    void add (float x) { addBytes (&x, sizeof x); }
    void add (double x) { addBytes (&x, sizeof x); }
    void add (bool b) { add (b ? 1.0f : 0.0f); }

    std::string hex() const
    {
        char text[24];
        std::snprintf (text, sizeof text, "0x%016" PRIx64, value);
        return text;
    }
};

// The stretches of a checksum render, in seconds: everything moving every few tens of
// milliseconds; a hold in which every smoother comes to rest (when long enough, until the weights
// of unselected slopes reach exactly 0); one setting at a time;
// then a second prepare, after which everything but the slopes moves, and then everything.
struct RenderPlan
{
    enum Stretch
    {
        everything,
        hold,
        oneAtATime,
        everythingButSlopes
    };

    double holdSeconds;

    double holdStart() const { return 1.0; }
    double oneAtATimeStart() const { return holdStart() + holdSeconds; }
    double secondPrepare() const { return oneAtATimeStart() + 0.8; }
    double length() const { return secondPrepare() + 0.8; }

    Stretch at (double t) const
    {
        if (t < holdStart())
            return everything;
        if (t < oneAtATimeStart())
            return hold;
        if (t < secondPrepare())
            return oneAtATime;
        return t < secondPrepare() + 0.3 ? everythingButSlopes : everything;
    }
};
} // namespace dsptest
