#pragma once

/// A Period: its start and duration texts, the text of its BaseURL, the SegmentTemplate whose
/// attributes its AdaptationSets inherit (null when none), the name of a segment addressing of its
/// own that the reader does not apply (empty when none) and its AdaptationSets in document order.
///
/// Plain data, owned by the MPD. getAdaptationSets returns the stored list, so removals and
/// additions made through it are seen by every holder of the tree.

#include <memory>
#include <string>
#include <vector>

#include "core/media/playlist/dash/DashAdaptationSetElement.h"
#include "core/media/playlist/dash/DashDescriptorElement.h"
#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

class DashPeriodElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashPeriodElement>;

    DashPeriodElement();
    ~DashPeriodElement() override;

    const std::string& getStart() const { return start; }
    void setStart(const std::string& v) { start = v; }
    const std::string& getDuration() const { return duration; }
    void setDuration(const std::string& v) { duration = v; }
    const std::string& getBaseUrl() const { return baseUrl; }
    void setBaseUrl(const std::string& v) { baseUrl = v; }
    DashSegmentTemplateElement::Ptr getSegmentTemplate() const { return segmentTemplate; }
    void setSegmentTemplate(DashSegmentTemplateElement::Ptr v) { segmentTemplate = std::move(v); }
    /// The EssentialProperty and SupplementalProperty descriptors among its children, in document order.
    std::vector<DashDescriptorElement::Ptr>& getDescriptors() { return descriptors; }
    void setDescriptors(const std::vector<DashDescriptorElement::Ptr>& v) { descriptors = v; }
    const std::string& getUnreadAddressing() const { return unreadAddressing; }
    void setUnreadAddressing(const std::string& v) { unreadAddressing = v; }
    std::vector<DashAdaptationSetElement::Ptr>& getAdaptationSets() { return adaptationSets; }
    void setAdaptationSets(const std::vector<DashAdaptationSetElement::Ptr>& v);

private:
    std::string start;
    std::string duration;
    std::string baseUrl;
    DashSegmentTemplateElement::Ptr segmentTemplate;
    std::string unreadAddressing;
    std::vector<DashDescriptorElement::Ptr> descriptors;
    std::vector<DashAdaptationSetElement::Ptr> adaptationSets;
};

}  // namespace yv::core::media::playlist::dash
