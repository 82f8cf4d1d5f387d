#pragma once

// One published reading of the tuner thread, as a reader samples it.
struct TunerReading
{
    double frequency = 0.0;   // Hz; 0 = no pitch
    double confidence = 0.0;  // 0 to 1
    double timestampMs = 0.0; // clock of the analysis thread; 0 = nothing analysed since the last reset
};
