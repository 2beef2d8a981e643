#pragma once

/// Reads and writes the EssentialProperty and SupplementalProperty descriptors of an element:
/// schemeIdUri, value and id. Their children are not read.
///
/// Stateless; make a temporary one, on any thread.

#include <memory>
#include <vector>

#include "core/media/playlist/dash/DashDescriptorElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashDescriptorAdapter : public DashAdapter<DashDescriptorElement::Ptr> {
public:
    /// The element must be an EssentialProperty or a SupplementalProperty.
    DashDescriptorElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashDescriptorElement::Ptr element) override;

    void validateInput(DashDescriptorElement::Ptr element);

    /// The descriptors among the element's children, in document order.
    std::vector<DashDescriptorElement::Ptr> adaptChildrenToModel(const TiXmlElement& xml);
    /// Appends the descriptors to the element, in list order.
    void adaptChildrenToXml(TiXmlElement& xml, const std::vector<DashDescriptorElement::Ptr>& descriptors);
};

}  // namespace yv::core::media::playlist::dash
