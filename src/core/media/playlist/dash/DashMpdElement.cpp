#include "core/media/playlist/dash/DashMpdElement.h"

namespace yv::core::media::playlist::dash {

DashMpdElement::DashMpdElement(const std::string& profileText, const std::string& minBufferTimeText)
    : profile(profileText), minBufferTime(minBufferTimeText) {}

DashMpdElement::~DashMpdElement() = default;

void DashMpdElement::setPeriods(const std::vector<DashPeriodElement::Ptr>& v) {
    periods = v;
}

}  // namespace yv::core::media::playlist::dash
