#pragma once

/// An EssentialProperty or SupplementalProperty descriptor: which of the two it is, and its
/// schemeIdUri, value and id (empty when absent).
///
/// Plain data, owned by the element it stands in. The served copy keeps it there, so that a player
/// ignores what carries an essential property whose scheme it does not know.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

class DashDescriptorElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashDescriptorElement>;

    static constexpr const char* Essential = "EssentialProperty";
    static constexpr const char* Supplemental = "SupplementalProperty";

    /// The kind is Essential or Supplemental.
    explicit DashDescriptorElement(const char* kind);
    ~DashDescriptorElement() override;

    const char* getKind() const { return kind; }
    bool isEssential() const;
    const std::string& getSchemeIdUri() const { return schemeIdUri; }
    void setSchemeIdUri(const std::string& v) { schemeIdUri = v; }
    const std::string& getValue() const { return value; }
    void setValue(const std::string& v) { value = v; }
    const std::string& getId() const { return id; }
    void setId(const std::string& v) { id = v; }

private:
    const char* kind;
    std::string schemeIdUri;
    std::string value;
    std::string id;
};

}  // namespace yv::core::media::playlist::dash
