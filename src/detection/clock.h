#pragma once

namespace detection {

class StopSignal;

// Interval time and pauses of the detection threads. Injected so that tests
// can drive cooldowns, throttles and frame-rate readings with chosen times and
// see the pauses that the threads take instead of sleeping through them.
class Clock {
  public:
    virtual ~Clock() = default;

    // Seconds, with fractions, on a clock that only goes forward (intervals
    // only: its zero is no particular date).
    virtual double now_s() = 0;

    // Pauses the calling thread for the given time, or less when the run's stop
    // signal is set meanwhile.
    virtual void pause(const StopSignal& stop, double duration_s) = 0;
};

// The system's steady clock; pauses wait exactly on the stop signal.
class SystemClock final : public Clock {
  public:
    double now_s() override;
    void pause(const StopSignal& stop, double duration_s) override;
};

}  // namespace detection
