#pragma once

/// A ContentProtection that carries a default key identifier ("cenc:default_KID"), kept as text.
///
/// Plain data; it sits in the AdaptationSet's list of ContentProtection entries.

#include <memory>
#include <string>

#include "core/media/playlist/dash/DashContentProtectionElement.h"

namespace yv::core::media::playlist::dash {

class DashCencContentProtectionElement : public DashContentProtectionElement {
public:
    using Ptr = std::shared_ptr<DashCencContentProtectionElement>;

    explicit DashCencContentProtectionElement(const std::string& defaultKid);
    ~DashCencContentProtectionElement() override;

    const std::string& getDefaultKid() const { return defaultKid; }

private:
    std::string defaultKid;
};

}  // namespace yv::core::media::playlist::dash
