#pragma once

/// Reads and writes a plain ContentProtection: schemeIdUri and value. Its children are not read.
///
/// Stateless; make a temporary one, on any thread.

#include <memory>

#include "core/media/playlist/dash/DashContentProtectionElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashContentProtectionAdapter : public DashAdapter<DashContentProtectionElement::Ptr> {
public:
    DashContentProtectionElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashContentProtectionElement::Ptr element) override;

    void validateInput(DashContentProtectionElement::Ptr element);

    void convertSchemeIdUriAttributeToModel(const TiXmlElement& xml, DashContentProtectionElement::Ptr model);
    void convertValueAttributeToModel(const TiXmlElement& xml, DashContentProtectionElement::Ptr model);
    void convertSchemeIdUriAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashContentProtectionElement::Ptr model);
    void convertValueAttributeToXml(std::shared_ptr<TiXmlElement> xml, DashContentProtectionElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
