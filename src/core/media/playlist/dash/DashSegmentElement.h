#pragma once

/// One S entry of a SegmentTimeline: start time, duration and further repetitions, in timescale ticks.
///
/// Times have 64 bits, so that long presentations at fine timescales do not wrap; -1 marks an
/// absent start time or duration. Plain data, owned by its timeline through a shared pointer.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

class DashSegmentElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashSegmentElement>;

    /// Note the order d, t, r.
    DashSegmentElement(long long duration, long long startTime, int repetitions);
    ~DashSegmentElement() override;

    long long getStartTime() const { return startTime; }
    void setStartTime(long long value) { startTime = value; }
    long long getDuration() const { return duration; }
    int getRepetitions() const { return repetitions; }
    void setRepetitions(int value) { repetitions = value; }
    /// The first attribute whose number its field cannot hold, as name="text"; empty when none.
    const std::string& getUnheldNumber() const { return unheldNumber; }
    void setUnheldNumber(const std::string& value) { unheldNumber = value; }

private:
    long long startTime;
    long long duration;
    int repetitions;
    std::string unheldNumber;
};

}  // namespace yv::core::media::playlist::dash
