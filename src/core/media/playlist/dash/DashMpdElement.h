#pragma once

/// The MPD root: profiles and minBufferTime (required), the other root attributes as texts with
/// their defaults (so that a rewrite always declares the namespaces), the text of its BaseURL (empty
/// when absent) and the Periods in order.
///
/// The root owns the whole tree; holders of the same root share one tree, and the only deep copy is
/// writing the tree to text and reading it again. A tree is changed only by the thread that owns it.

#include <memory>
#include <string>
#include <vector>

#include "core/media/playlist/dash/DashDescriptorElement.h"
#include "core/media/playlist/dash/DashElement.h"
#include "core/media/playlist/dash/DashPeriodElement.h"

namespace yv::core::media::playlist::dash {

class DashMpdElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashMpdElement>;

    DashMpdElement(const std::string& profile, const std::string& minBufferTime);
    ~DashMpdElement() override;

    const std::string& getProfile() const { return profile; }
    const std::string& getMinBufferTime() const { return minBufferTime; }
    const std::string& getMediaPresentationDuration() const { return mediaPresentationDuration; }
    void setMediaPresentationDuration(const std::string& v) { mediaPresentationDuration = v; }
    const std::string& getMaxSegmentDuration() const { return maxSegmentDuration; }
    void setMaxSegmentDuration(const std::string& v) { maxSegmentDuration = v; }
    const std::string& getType() const { return type; }
    void setType(const std::string& v) { type = v; }
    const std::string& getXmlnsXsi() const { return xmlnsXsi; }
    void setXmlnsXsi(const std::string& v) { xmlnsXsi = v; }
    const std::string& getXmlns() const { return xmlns; }
    void setXmlns(const std::string& v) { xmlns = v; }
    const std::string& getXmlnsCenc() const { return xmlnsCenc; }
    void setXmlnsCenc(const std::string& v) { xmlnsCenc = v; }
    const std::string& getXmlnsMas() const { return xmlnsMas; }
    void setXmlnsMas(const std::string& v) { xmlnsMas = v; }
    const std::string& getXsiSchemaLocation() const { return xsiSchemaLocation; }
    void setXsiSchemaLocation(const std::string& v) { xsiSchemaLocation = v; }
    /// The EssentialProperty and SupplementalProperty descriptors among its children, in document order.
    std::vector<DashDescriptorElement::Ptr>& getDescriptors() { return descriptors; }
    void setDescriptors(const std::vector<DashDescriptorElement::Ptr>& v) { descriptors = v; }
    const std::string& getBaseUrl() const { return baseUrl; }
    void setBaseUrl(const std::string& v) { baseUrl = v; }
    std::vector<DashPeriodElement::Ptr>& getPeriods() { return periods; }
    void setPeriods(const std::vector<DashPeriodElement::Ptr>& v);

private:
    std::vector<DashDescriptorElement::Ptr> descriptors;
    std::string profile;
    std::string minBufferTime;
    std::string mediaPresentationDuration;
    std::string maxSegmentDuration = "PT3S";
    std::string type = "static";
    std::string xmlnsXsi = "http://www.w3.org/2001/XMLSchema-instance";
    std::string xmlns = "urn:mpeg:dash:schema:mpd:2011";
    std::string xmlnsCenc = "urn:mpeg:cenc:2013";
    std::string xmlnsMas = "urn:marlin:mas:1-0:services:schemas:mpd";
    std::string xsiSchemaLocation =
        "urn:mpeg:dash:schema:mpd:2011 "
        "http://standards.iso.org/ittf/PubliclyAvailableStandards/MPEG-DASH_schema_files/DASH-MPD.xsd";
    std::string baseUrl;
    std::vector<DashPeriodElement::Ptr> periods;
};

}  // namespace yv::core::media::playlist::dash
