#pragma once

#include "RealtimeCheck.h"

#include <gtest/gtest.h>

// Fails the test when audio-thread work allocated or took a lock (locks where countable).
inline void expectRealtimeSafe (const rtcheck::Counts& counts)
{
    EXPECT_EQ (counts.allocations, 0) << "heap allocations on the audio thread";
    if (rtcheck::canCountLocks())
    {
        EXPECT_EQ (counts.locks, 0) << "mutex locks on the audio thread";
    }
}
