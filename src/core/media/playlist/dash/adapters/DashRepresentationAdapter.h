#pragma once

/// Reads and writes a Representation, checking its required id and bandwidth on both sides, and
/// builds the Representation of a side-loaded subtitle file. Its SegmentBase is read and written; its
/// SegmentTemplate is read for what it changes of its set's, and not written; a SegmentList is not
/// read, its name is noted so that its track can be refused.
///
/// Stateless; make a temporary one, on any thread. A missing required value throws YVException
/// after an ERROR line with the same text; a subtitle URL that does not parse throws Url::parse_error.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashRepresentationElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashRepresentationAdapter : public DashAdapter<DashRepresentationElement::Ptr> {
public:
    DashRepresentationElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    DashRepresentationElement::Ptr adaptToModel(const std::string& id, int bandwidth, const std::string& url);
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashRepresentationElement::Ptr element) override;

    void validateInput(const TiXmlElement& xml);
    void validateInput(DashRepresentationElement::Ptr element);
    /// Keeps only the path of a URL that names a host; any other URL as it came.
    void setRepresentationBaseUrl(DashRepresentationElement::Ptr element, const std::string& url);

    void convertWidthAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertHeightAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertSarAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertScanTypeAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertCodecsAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertMimeTypeAttributeToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertBaseUrlElementToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertSegmentBaseElementToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertSegmentTemplateElementToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);
    void convertUnreadAddressingElementToModel(const TiXmlElement& xml, DashRepresentationElement::Ptr model);

    void convertIdAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertBandwidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertWidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertHeightAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertSarAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertCodecsAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertScanTypeAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertMimeTypeAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
    void convertSegmentBaseElementToXml(std::shared_ptr<TiXmlElement> xml, DashRepresentationElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
