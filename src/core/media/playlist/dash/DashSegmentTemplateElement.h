#pragma once

/// A SegmentTemplate: timescale, the initialization and media templates with their placeholders as
/// read, startNumber and duration (-1 when absent), and an optional timeline.
///
/// Plain data, owned by its AdaptationSet. The timeline is shared, not copied, by getTimeline.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashElement.h"
#include "core/media/playlist/dash/DashSegmentTimelineElement.h"

namespace yv::core::media::playlist::dash {

class DashSegmentTemplateElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashSegmentTemplateElement>;

    /// The all-ones timescale, which a text of -1 gives; it counts as absent.
    static constexpr unsigned int AbsentTimescale = ~0u;

    DashSegmentTemplateElement();
    ~DashSegmentTemplateElement() override;

    unsigned int getTimescale() const { return timescale; }
    void setTimescale(unsigned int value) { timescale = value; }
    const std::string& getInitializationTemplate() const { return initializationTemplate; }
    void setInitializationTemplate(const std::string& value) { initializationTemplate = value; }
    const std::string& getMediaTemplate() const { return mediaTemplate; }
    void setMediaTemplate(const std::string& value) { mediaTemplate = value; }
    int getStartNumber() const { return startNumber; }
    void setStartNumber(int value) { startNumber = value; }
    int getDuration() const { return duration; }
    void setDuration(int value) { duration = value; }
    DashSegmentTimelineElement::Ptr getTimeline() const { return timeline; }
    void setTimeline(DashSegmentTimelineElement::Ptr value) { timeline = std::move(value); }

private:
    unsigned int timescale = 1;
    std::string initializationTemplate;
    std::string mediaTemplate;
    int startNumber = -1;
    int duration = -1;
    DashSegmentTimelineElement::Ptr timeline;
};

}  // namespace yv::core::media::playlist::dash
