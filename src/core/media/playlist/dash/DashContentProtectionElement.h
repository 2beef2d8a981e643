#pragma once

/// A ContentProtection descriptor: schemeIdUri and value (empty when absent). Its children are not kept.
///
/// Plain data, owned by its AdaptationSet.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashElement.h"

namespace yv::core::media::playlist::dash {

class DashContentProtectionElement : public DashElement {
public:
    using Ptr = std::shared_ptr<DashContentProtectionElement>;

    DashContentProtectionElement();
    ~DashContentProtectionElement() override;

    const std::string& getSchemeIdUri() const { return schemeIdUri; }
    void setSchemeIdUri(const std::string& v) { schemeIdUri = v; }
    const std::string& getValue() const { return value; }
    void setValue(const std::string& v) { value = v; }

private:
    std::string schemeIdUri;
    std::string value;
};

}  // namespace yv::core::media::playlist::dash
