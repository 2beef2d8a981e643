#pragma once

/// A SegmentTimeline: its S entries in document order. Plain data, owned by its template.

#include <memory>
#include <vector>

#include "core/media/playlist/dash/DashElement.h"
#include "core/media/playlist/dash/DashSegmentElement.h"

namespace yv::core::media::playlist::dash {

class DashSegmentTimelineElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashSegmentTimelineElement>;

    DashSegmentTimelineElement();
    ~DashSegmentTimelineElement() override;

    std::vector<DashSegmentElement::Ptr>& getSegments() { return segments; }
    void setSegments(std::vector<DashSegmentElement::Ptr>& value);

private:
    std::vector<DashSegmentElement::Ptr> segments;
};

}  // namespace yv::core::media::playlist::dash
