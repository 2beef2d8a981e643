/*
 * Declares the adapter for a descriptor of two attributes, with a reader and a writer for each
 * that can also be called singly. The entry points create the model or element and pass it through
 * the converters, which change it in place.
 */
#pragma once

/// Reads and writes an AudioChannelConfiguration: schemeIdUri and value.
///
/// Stateless; make a temporary one, on any thread.

#include <memory>

#include "core/media/playlist/dash/DashAudioChannelConfigurationElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashAudioChannelConfigurationAdapter : public DashAdapter<DashAudioChannelConfigurationElement::Ptr> {
public:
    DashAudioChannelConfigurationElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashAudioChannelConfigurationElement::Ptr element) override;

    // Not part of DashAdapter, so it cannot be called through the base; adaptToXmlElement calls it
    // first.
    void validateInput(DashAudioChannelConfigurationElement::Ptr element);

    // Keeps the model's earlier value when the XML lacks the attribute.
    void convertSchemeIdUriAttributeToModel(const TiXmlElement& xml, DashAudioChannelConfigurationElement::Ptr model);
    void convertValueAttributeToModel(const TiXmlElement& xml, DashAudioChannelConfigurationElement::Ptr model);
    void convertSchemeIdUriAttributeToXml(std::shared_ptr<TiXmlElement> xml,
                                          DashAudioChannelConfigurationElement::Ptr model);
    void convertValueAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashAudioChannelConfigurationElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
