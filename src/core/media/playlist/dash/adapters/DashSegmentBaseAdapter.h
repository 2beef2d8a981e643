#pragma once

/// Reads and writes a SegmentBase: timescale, presentationTimeOffset, indexRange, indexRangeExact
/// and the range of its Initialization child, all as texts, so that the player of a single file is
/// handed the index that the origin described. Other children are not read.
///
/// Stateless; make a temporary one, on any thread.

#include <memory>

#include "core/media/playlist/dash/DashSegmentBaseElement.h"
#include "core/media/playlist/dash/adapters/DashAdapter.h"

namespace yv::core::media::playlist::dash {

class DashSegmentBaseAdapter : public DashAdapter<DashSegmentBaseElement::Ptr> {
public:
    DashSegmentBaseElement::Ptr adaptToModel(const TiXmlElement& xml) override;
    std::shared_ptr<TiXmlElement> adaptToXmlElement(DashSegmentBaseElement::Ptr element) override;

    void validateInput(DashSegmentBaseElement::Ptr element);

    void convertAttributesToModel(const TiXmlElement& xml, DashSegmentBaseElement::Ptr model);
    void convertInitializationElementToModel(const TiXmlElement& xml, DashSegmentBaseElement::Ptr model);
    void convertAttributesToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentBaseElement::Ptr model);
    void convertInitializationElementToXml(std::shared_ptr<TiXmlElement> xml, DashSegmentBaseElement::Ptr model);
};

}  // namespace yv::core::media::playlist::dash
