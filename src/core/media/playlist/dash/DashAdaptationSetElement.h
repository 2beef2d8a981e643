/*
 * Holds one AdaptationSet as a passive record, filled through setters and read back through
 * getters, with no check or conversion on the way. Scalars and texts are independent of each
 * other, so nothing here keeps a minimum below its maximum or ties the mime type to the codecs.
 * Child elements are held by shared pointer: copying a list or handing out a child shares the same
 * objects and does not clone them.
 */
#pragma once

/// An AdaptationSet: its attributes (texts empty and numbers -1 when absent), its descriptors, the
/// text of its BaseURL, an optional SegmentBase and SegmentTemplate, the name of a segment addressing that the reader
/// does not apply (empty when none) and its Representations in document order.
///
/// Plain data, owned by its Period. List getters return the stored lists, so changes made through
/// them are seen by every holder of the tree.

#include <memory>
#include <string>
#include <vector>

#include "core/media/playlist/dash/DashAudioChannelConfigurationElement.h"
#include "core/media/playlist/dash/DashContentProtectionElement.h"
#include "core/media/playlist/dash/DashDescriptorElement.h"
#include "core/media/playlist/dash/DashElement.h"
#include "core/media/playlist/dash/DashRepresentationElement.h"
#include "core/media/playlist/dash/DashSegmentBaseElement.h"
#include "core/media/playlist/dash/DashSegmentTemplateElement.h"

namespace yv::core::media::playlist::dash {

class DashAdaptationSetElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashAdaptationSetElement>;

    DashAdaptationSetElement();
    // Overrides a virtual destructor, so an element released through a DashElement pointer is
    // still destroyed whole.
    ~DashAdaptationSetElement() override;

    // Text getters return a reference to the member: it must not outlive the element, and it shows
    // the new text after the setter runs.
    const std::string& getGroup() const { return group; }
    void setGroup(const std::string& v) { group = v; }
    const std::string& getContentType() const { return contentType; }
    void setContentType(const std::string& v) { contentType = v; }
    const std::string& getLanguage() const { return language; }
    void setLanguage(const std::string& v) { language = v; }
    // The name is spelled this way in both accessors, so callers must use the same spelling.
    bool getSegmentAligntment() const { return segmentAlignment; }
    void setSegmentAligntment(bool v) { segmentAlignment = v; }
    // The setter assigns into this same vector, so a reference obtained earlier stays bound and
    // sees the new rates, while iterators into the old contents become invalid.
    std::vector<float>& getAudioSampleRates() { return audioSampleRates; }
    void setAudioSampleRates(const std::vector<float>& v);
    const std::string& getMimeType() const { return mimeType; }
    void setMimeType(const std::string& v) { mimeType = v; }
    const std::string& getCodecs() const { return codecs; }
    void setCodecs(const std::string& v) { codecs = v; }
    // A caller must test for -1 before using a bandwidth or a size as a number, since it means
    // that the attribute was absent.
    long getMaxBandwidth() const { return maxBandwidth; }
    void setMaxBandwidth(long v) { maxBandwidth = v; }
    long getMinBandwidth() const { return minBandwidth; }
    void setMinBandwidth(long v) { minBandwidth = v; }
    int getMinWidth() const { return minWidth; }
    void setMinWidth(int v) { minWidth = v; }
    int getMaxWidth() const { return maxWidth; }
    void setMaxWidth(int v) { maxWidth = v; }
    int getMinHeight() const { return minHeight; }
    void setMinHeight(int v) { minHeight = v; }
    int getMaxHeight() const { return maxHeight; }
    void setMaxHeight(int v) { maxHeight = v; }
    const std::string& getPar() const { return par; }
    void setPar(const std::string& v) { par = v; }
    int getStartWithSAP() const { return startWithSAP; }
    void setStartWithSAP(int v) { startWithSAP = v; }
    std::vector<DashAudioChannelConfigurationElement::Ptr>& getAudioChannelConfigurations() {
        return audioChannelConfigurations;
    }
    void setAudioChannelConfigurations(const std::vector<DashAudioChannelConfigurationElement::Ptr>& v);
    // The entries are held by base type; one that carries a default key identifier is a
    // DashCencContentProtectionElement, and its identifier is reached only after a cast to that
    // type.
    std::vector<DashContentProtectionElement::Ptr>& getContentProtections() { return contentProtections; }
    void setContentProtections(const std::vector<DashContentProtectionElement::Ptr>& v);
    const std::string& getBaseUrl() const { return baseUrl; }
    void setBaseUrl(const std::string& v) { baseUrl = v; }
    // Null when the set has no SegmentBase, so check before use. The returned pointer shares
    // ownership and keeps the element alive even if the set is given another one.
    DashSegmentBaseElement::Ptr getSegmentBase() const { return segmentBase; }
    void setSegmentBase(DashSegmentBaseElement::Ptr v) { segmentBase = std::move(v); }
    // Null when absent, like the SegmentBase; both may be set at once, as neither setter touches
    // the other.
    DashSegmentTemplateElement::Ptr getSegmentTemplate() const { return segmentTemplate; }
    void setSegmentTemplate(DashSegmentTemplateElement::Ptr v) { segmentTemplate = std::move(v); }
    /// The EssentialProperty and SupplementalProperty descriptors among its children, in document order.
    std::vector<DashDescriptorElement::Ptr>& getDescriptors() { return descriptors; }
    // Replaces the whole list; to add one descriptor, append to the list that the getter returns.
    void setDescriptors(const std::vector<DashDescriptorElement::Ptr>& v) { descriptors = v; }
    const std::string& getUnreadAddressing() const { return unreadAddressing; }
    void setUnreadAddressing(const std::string& v) { unreadAddressing = v; }
    std::vector<DashRepresentationElement::Ptr>& getRepresentations() { return representations; }
    void setRepresentations(const std::vector<DashRepresentationElement::Ptr>& v);

private:
    std::string group;
    std::string contentType;
    std::string language;
    // Has no separate value for an absent attribute: absent and an explicit "false" read the same.
    bool segmentAlignment = false;
    std::vector<float> audioSampleRates;
    std::string mimeType;
    std::string codecs;
    long maxBandwidth = -1;
    long minBandwidth = -1;
    int minWidth = -1;
    int maxWidth = -1;
    int minHeight = -1;
    int maxHeight = -1;
    std::string par;
    // Starts at -1 so that an explicit 0 can be told from an absent attribute.
    int startWithSAP = -1;
    std::vector<DashAudioChannelConfigurationElement::Ptr> audioChannelConfigurations;
    std::vector<DashContentProtectionElement::Ptr> contentProtections;
    std::string baseUrl;
    DashSegmentBaseElement::Ptr segmentBase;
    DashSegmentTemplateElement::Ptr segmentTemplate;
    std::string unreadAddressing;
    std::vector<DashDescriptorElement::Ptr> descriptors;
    std::vector<DashRepresentationElement::Ptr> representations;
};

}  // namespace yv::core::media::playlist::dash
