/*
 * Converts a SegmentBase between XML and its model by means of a table that pairs each attribute
 * name with a getter and a setter, so that one loop reads all the attributes and another writes
 * them. The Initialization child is handled apart, because its presence is kept as a flag beside
 * its range. No value is parsed or checked on the way.
 */
#include "core/media/playlist/dash/adapters/DashSegmentBaseAdapter.h"

#include "core/YVException.h"
#include "core/media/playlist/dash/adapters/DashXml.h"

namespace yv::core::media::playlist::dash {

using Model = DashSegmentBaseElement::Ptr;
using Xml = std::shared_ptr<TiXmlElement>;

namespace {

// The attributes in the order in which they are written, with the model's reader and writer of each.
const struct {
    const char* name;
    // Pointers to members, applied to a model with the .* operator. An attribute added to the
    // table is picked up by both loops.
    const std::string& (DashSegmentBaseElement::*get)() const;
    void (DashSegmentBaseElement::*set)(const std::string&);
} Attributes[] = {
    {"timescale", &DashSegmentBaseElement::getTimescale, &DashSegmentBaseElement::setTimescale},
    {"presentationTimeOffset", &DashSegmentBaseElement::getPresentationTimeOffset,
     &DashSegmentBaseElement::setPresentationTimeOffset},
    {"indexRange", &DashSegmentBaseElement::getIndexRange, &DashSegmentBaseElement::setIndexRange},
    {"indexRangeExact", &DashSegmentBaseElement::getIndexRangeExact, &DashSegmentBaseElement::setIndexRangeExact},
};

}  // namespace

DashSegmentBaseElement::Ptr DashSegmentBaseAdapter::adaptToModel(const TiXmlElement& xml) {
    auto model = std::make_shared<DashSegmentBaseElement>();
    convertAttributesToModel(xml, model);
    convertInitializationElementToModel(xml, model);
    return model;
}

std::shared_ptr<TiXmlElement> DashSegmentBaseAdapter::adaptToXmlElement(DashSegmentBaseElement::Ptr element) {
    validateInput(element);
    auto xml = std::make_shared<TiXmlElement>("SegmentBase");
    convertAttributesToXml(xml, element);
    convertInitializationElementToXml(xml, element);
    return xml;
}

void DashSegmentBaseAdapter::validateInput(DashSegmentBaseElement::Ptr element) {
    if (!element) YV_THROW_LOGGED(nullptr, "NULL DashSegmentBaseElement pointer passed");
}

void DashSegmentBaseAdapter::convertAttributesToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    for (const auto& attribute : Attributes) {
        // An absent attribute leaves the model's field alone. One that is present but empty is set
        // as an empty text, which setText then leaves out on writing.
        if (auto v = xml::textAttribute(xml, attribute.name)) (target.*attribute.set)(*v);
    }
}

void DashSegmentBaseAdapter::convertInitializationElementToModel(const TiXmlElement& xml, Model model) {
    auto& target = nonNull(model);
    xml::forEachChild(xml, "Initialization", [&](const TiXmlElement& child) {
        // The flag is set even for a child without a range, so that its presence is not lost. With
        // several children the last one decides the range, even when it has none.
        target.setInitialization(true);
        target.setInitializationRange(xml::textAttribute(child, "range").value_or(""));
    });
}

void DashSegmentBaseAdapter::convertAttributesToXml(Xml xml, Model model) {
    auto& parent = nonNull(xml);
    const auto& source = nonNull(model);
    for (const auto& attribute : Attributes) xml::setText(parent, attribute.name, (source.*attribute.get)());
}

void DashSegmentBaseAdapter::convertInitializationElementToXml(Xml xml, Model model) {
    auto& parent = nonNull(xml);
    const auto& source = nonNull(model);
    // The flag decides here, not the range: an Initialization without a range is still written,
    // only without that attribute.
    if (!source.hasInitialization()) return;
    TiXmlElement initialization("Initialization");
    xml::setText(initialization, "range", source.getInitializationRange());
    // TinyXML inserts a copy, so the range has to be set before this call, and the local element
    // may then go out of scope.
    parent.InsertEndChild(initialization);
}

}  // namespace yv::core::media::playlist::dash
