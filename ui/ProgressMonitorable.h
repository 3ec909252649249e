#pragma once
// A long job that a progress dialog watches (the render panel, the tilt tools).

class ProgressMonitorable {
public:
    virtual ~ProgressMonitorable() = default;
    // Fraction done 0..1, or -1 once the job has finished.
    virtual float getProgress() = 0;
    virtual void cancel() = 0;
};
