/*
 * Reads a protected element in two parts, the KID here and the common attributes through the plain
 * adapter, and merges them into one derived model.
 */
#include "core/media/playlist/dash/adapters/DashCencContentProtectionAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

DashContentProtectionElement::Ptr DashCencContentProtectionAdapter::adaptToModel(const TiXmlElement& xml) {
    // A missing attribute gives an empty KID, not a failure.
    auto model =
        std::make_shared<DashCencContentProtectionElement>(xml::textAttribute(xml, "cenc:default_KID").value_or(""));
    // The plain adapter creates a model of the base class, which cannot hold the KID, so its two
    // values are copied over.
    auto plain = DashContentProtectionAdapter().adaptToModel(xml);
    model->setValue(plain->getValue());
    model->setSchemeIdUri(plain->getSchemeIdUri());
    return model;
}

// Takes another pointer type than the base's check, so it does not override it; the inherited
// adaptToXmlElement still runs the base's.
void DashCencContentProtectionAdapter::validateInput(DashCencContentProtectionElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashCencContentProtectionElement pointer passed");
}

void DashCencContentProtectionAdapter::convertDefaultKidAttributeToXml(std::shared_ptr<TiXmlElement> xml,
                                                                       DashCencContentProtectionElement::Ptr model) {
    validateInput(model);
    nonNull(xml).SetAttribute("cenc:default_KID", model->getDefaultKid());
}

}  // namespace yv::core::media::playlist::dash
