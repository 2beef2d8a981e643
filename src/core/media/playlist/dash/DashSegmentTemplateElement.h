#pragma once

/// A SegmentTemplate: timescale, the initialization and media templates with their placeholders as
/// read, startNumber, endNumber, duration and presentationTimeOffset (-1 when absent), and an optional timeline.
///
/// Plain data, owned by its AdaptationSet (or, lending its attributes to the levels below, by a
/// Period or a Representation). The timeline is shared, not copied, by getTimeline. Numbers have 64
/// bits, as the manifest's unsigned 32-bit startNumber and duration, and its 64-bit offset, need.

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
    void setTimescale(unsigned int value) {
        timescale = value;
        timescaleGiven = true;
    }
    /// Whether a timescale was set, rather than left at its default of 1.
    bool isTimescaleGiven() const { return timescaleGiven; }
    const std::string& getInitializationTemplate() const { return initializationTemplate; }
    void setInitializationTemplate(const std::string& value) { initializationTemplate = value; }
    /// Whether the initialization text is the sourceURL of an Initialization child: a URL, not a
    /// template, so nothing in it is filled.
    bool isInitializationUrl() const { return initializationUrl; }
    void setInitializationUrl(bool value) { initializationUrl = value; }
    const std::string& getMediaTemplate() const { return mediaTemplate; }
    void setMediaTemplate(const std::string& value) { mediaTemplate = value; }
    long long getStartNumber() const { return startNumber; }
    void setStartNumber(long long value) { startNumber = value; }
    /// The number of the last segment; -1 when the segments run to the end of the Period.
    long long getEndNumber() const { return endNumber; }
    void setEndNumber(long long value) { endNumber = value; }
    long long getDuration() const { return duration; }
    void setDuration(long long value) { duration = value; }
    long long getPresentationTimeOffset() const { return presentationTimeOffset; }
    void setPresentationTimeOffset(long long value) { presentationTimeOffset = value; }
    DashSegmentTimelineElement::Ptr getTimeline() const { return timeline; }
    void setTimeline(DashSegmentTimelineElement::Ptr value) { timeline = std::move(value); }
    /// The first number attribute that its field cannot hold, as name="text" the way the manifest
    /// wrote it; empty when every number is held. A negative timescale is noted here as well.
    const std::string& getUnheldNumber() const { return unheldNumber; }
    void setUnheldNumber(const std::string& value) { unheldNumber = value; }
    /// A form of the template that the reader does not apply ("an Initialization with a range");
    /// empty when there is none.
    const std::string& getUnreadForm() const { return unreadForm; }
    void setUnreadForm(const std::string& value) { unreadForm = value; }

private:
    unsigned int timescale = 1;
    bool timescaleGiven = false;
    std::string initializationTemplate;
    bool initializationUrl = false;
    std::string mediaTemplate;
    long long startNumber = -1;
    long long endNumber = -1;
    long long duration = -1;
    long long presentationTimeOffset = -1;
    DashSegmentTimelineElement::Ptr timeline;
    std::string unheldNumber;
    std::string unreadForm;
};

}  // namespace yv::core::media::playlist::dash
