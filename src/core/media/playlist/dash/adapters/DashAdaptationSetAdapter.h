/*
 * Declares the two-way conversion of an AdaptationSet: two ways to obtain a model, one way to get
 * XML back, and public converters for single attributes and kinds of child in each direction. The
 * ToModel converters get the XML by const reference and the model by shared pointer, so what they
 * set shows up in the caller's object. The ToXml converters take shared pointers to both and work
 * on the element passed in. The class declares no fields, so whatever one step leaves for the next
 * travels in the model or the element.
 */
#pragma once

/// Reads and writes an AdaptationSet with its descriptors, its SegmentTemplate and its
/// Representations, and builds the AdaptationSet of a side-loaded subtitle file. A SegmentList of the
/// set is not read; its name is noted, so that the set's tracks can be refused.
///
/// Stateless; make a temporary one per element, on any thread. Failures of the children (a
/// Representation, SegmentTemplate or S that breaks its rules) pass through unchanged.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashAdaptationSetElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

// The template argument is the shared pointer type, not the element class, so the signatures of
// both overrides must use DashAdaptationSetElement::Ptr. Through a DashAdapter pointer only these
// two overrides can be reached; the subtitle overload, validateInput and the converters need this
// class.
class DashAdaptationSetAdapter : public DashAdapter<DashAdaptationSetElement::Ptr> {
public:
    DashAdaptationSetElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    /// A subtitle set with one Representation whose BaseURL comes from the URL; throws
    /// Url::parse_error for a URL that does not parse.
    DashAdaptationSetElement::Ptr adaptToModel(const std::string& id, const std::string& language, const int bitrate,
                                               const std::string& url);
    // The result is owned by its shared pointer. TinyXML's LinkEndChild makes the parent delete
    // the child, so linking this object into a tree would free it twice; InsertEndChild stores a
    // copy instead. TiXmlElement is only forward-declared in DashAdapter.h, which is enough for
    // this signature, but code that creates or dereferences one has to include TinyXML's own
    // header.
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashAdaptationSetElement::Ptr element) override;

    void validateInput(DashAdaptationSetElement::Ptr element);

    void convertGroupAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertContentTypeAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertLanguageAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertParAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMinBandwidthAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMaxBandwidthAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMinWidthAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMaxWidthAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMinHeightAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMaxHeightAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentAlignmentAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertAudioSampleRateAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertMimeTypeAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertCodecsAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertStartWithSapAttributeToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertAudioChannelConfigurationElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    // Both ContentProtection adapters return DashContentProtectionElement::Ptr, and an element
    // read by the "cenc" one is a DashCencContentProtectionElement behind that pointer. Its
    // default KID can be reached only by a downcast, and copying the object by its base type would
    // drop it.
    void convertContentProtectionElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentTemplateElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertBaseUrlElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentBaseElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    // Has no ToXml counterpart below, unlike the SegmentBase and SegmentTemplate converters: the
    // noted name serves to refuse tracks, not to write the element again.
    void convertUnreadAddressingElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);
    void convertRepresentationElementToModel(const TiXmlElement& xml, DashAdaptationSetElement::Ptr model);

    void convertGroupAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertContentTypeAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertLanguageAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertParAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMinWidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMaxWidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentAlignmentAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertAudioSampleRateAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMimeTypeAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertCodecsAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMinBandwidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMaxBandwidthAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMinHeightAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertMaxHeightAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertStartWithSapAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    // The MPD schema fixes the sequence of child elements: AudioChannelConfiguration and
    // ContentProtection come before BaseURL, then SegmentBase, SegmentTemplate and finally
    // Representation. The declarations from here on follow that sequence. Attributes, as above,
    // have no significant order in XML.
    void convertAudioChannelConfigurationElementToXml(std::shared_ptr<TiXmlElement> xml,
                                                      DashAdaptationSetElement::Ptr model);
    void convertContentProtectionElementToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertBaseUrlElementToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentBaseElementToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertSegmentTemplateElementToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
    void convertRepresentationElementToXml(std::shared_ptr<TiXmlElement> xml, DashAdaptationSetElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
