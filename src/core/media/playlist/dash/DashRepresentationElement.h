#pragma once

/// A Representation: id and bandwidth (both required), width and height (-1 when absent), mimeType,
/// sar, codecs, scanType, the text of its BaseURL (empty when absent or empty), its SegmentBase and
/// the SegmentTemplate of its own that refines its set's (null when none), and the name of a segment
/// addressing of its own that the reader does not apply (empty when none).
///
/// Plain data, owned by its AdaptationSet.

#include <memory>
#include <string>
#include <vector>

#include "core/media/playlist/dash/DashDescriptorElement.h"
#include "core/media/playlist/dash/DashElement.h"
#include "core/media/playlist/dash/DashSegmentBaseElement.h"
#include "core/media/playlist/dash/DashSegmentTemplateElement.h"

namespace yv::core::media::playlist::dash {

class DashRepresentationElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashRepresentationElement>;

    DashRepresentationElement(const std::string& id, int bandwidth);
    ~DashRepresentationElement() override;

    const std::string& getIdentifier() const { return identifier; }
    int getBandwidth() const { return bandwidth; }
    int getWidth() const { return width; }
    void setWidth(int value) { width = value; }
    int getHeight() const { return height; }
    void setHeight(int value) { height = value; }
    const std::string& getMimeType() const { return mimeType; }
    void setMimeType(const std::string& value) { mimeType = value; }
    const std::string& getSar() const { return sar; }
    void setSar(const std::string& value) { sar = value; }
    const std::string& getCodecs() const { return codecs; }
    void setCodecs(const std::string& value) { codecs = value; }
    const std::string& getScanType() const { return scanType; }
    void setScanType(const std::string& value) { scanType = value; }
    const std::string& getBaseUrl() const { return baseUrl; }
    void setBaseUrl(const std::string& value) {
        baseUrl = value;
        baseUrlGiven = true;
    }
    /// Whether a BaseURL was set, an empty one included: an empty reference names its base.
    bool isBaseUrlGiven() const { return baseUrlGiven; }
    DashSegmentBaseElement::Ptr getSegmentBase() const { return segmentBase; }
    void setSegmentBase(DashSegmentBaseElement::Ptr value) { segmentBase = std::move(value); }
    DashSegmentTemplateElement::Ptr getSegmentTemplate() const { return segmentTemplate; }
    void setSegmentTemplate(DashSegmentTemplateElement::Ptr value) { segmentTemplate = std::move(value); }
    /// The EssentialProperty and SupplementalProperty descriptors among its children, in document order.
    std::vector<DashDescriptorElement::Ptr>& getDescriptors() { return descriptors; }
    void setDescriptors(const std::vector<DashDescriptorElement::Ptr>& v) { descriptors = v; }
    const std::string& getUnreadAddressing() const { return unreadAddressing; }
    void setUnreadAddressing(const std::string& value) { unreadAddressing = value; }

private:
    std::string identifier;
    int bandwidth;
    int width = -1;
    int height = -1;
    std::string mimeType;
    std::string sar;
    std::string codecs;
    std::string scanType;
    std::string baseUrl;
    bool baseUrlGiven = false;
    DashSegmentBaseElement::Ptr segmentBase;
    DashSegmentTemplateElement::Ptr segmentTemplate;
    std::string unreadAddressing;
    std::vector<DashDescriptorElement::Ptr> descriptors;
};

}  // namespace yv::core::media::playlist::dash
