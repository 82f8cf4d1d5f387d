#pragma once

namespace velmora
{
// Where the chain sends channel 0 after the input trim, for the tuner: the engine calls write on
// the audio thread, frames in order, a stretch of at most 32 frames at a time (non-finite input
// already replaced by 0, each value rounded to float). An implementation must neither allocate,
// lock nor wait.
class TunerTap
{
public:
    virtual void write (const float* trimmedChannel0, int count) noexcept = 0;

protected:
    ~TunerTap() = default;
};
} // namespace velmora
