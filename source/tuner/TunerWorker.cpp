#include "TunerWorker.h"

TunerWorker::TunerWorker() : juce::Thread ("Velmora tuner") {}

TunerWorker::~TunerWorker()
{
    stopThread (2000);
    clearResults();
}

void TunerWorker::clearResults() noexcept
{
    frequency.store (0.0f);
    confidence.store (0.0f);
    timestamp.store (0.0);
}

void TunerWorker::run()
{
    // Analysis loop: drains the capture FIFO so the audio thread never finds it full.
    while (! threadShouldExit())
    {
        const int ready = captureFifo.getNumReady();
        if (ready > 0)
            captureFifo.finishedRead (ready);
        wait (10);
    }
}
