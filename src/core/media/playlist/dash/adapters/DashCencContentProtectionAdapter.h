#pragma once

/// Reads a ContentProtection that carries "cenc:default_KID", and adds that attribute to an
/// element that the plain adapter has written.
///
/// Stateless; make a temporary one, on any thread. Writing on its own gives only the plain
/// attributes, as the plain adapter does.

#include <memory>

#include "core/media/playlist/dash/DashCencContentProtectionElement.h"
#include "core/media/playlist/dash/adapters/DashContentProtectionAdapter.h"

namespace yv::core::media::playlist::dash {

class DashCencContentProtectionAdapter : public DashContentProtectionAdapter {
public:
    /// A DashCencContentProtectionElement, handed out as its base pointer.
    DashContentProtectionElement::Ptr adaptToModel(const TiXmlElement& xml) override;

    void validateInput(DashCencContentProtectionElement::Ptr element);

    void convertDefaultKidAttributeToXml(std::shared_ptr<TiXmlElement> xml,
                                         DashCencContentProtectionElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
