#pragma once

/// The base of every MPD element adapter: one XML element in, one model object out, and back.
///
/// Adapters hold no state; callers make a temporary one per element or per list of children, on
/// any thread. A conversion that fails throws and leaves nothing behind: no partial object and no
/// partial element. Writing only reads the model.

#include <memory>

class TiXmlElement;

namespace yv::core::media::playlist::dash {

template <typename ElementPtr>
class DashAdapter {
public:
    DashAdapter() = default;

    virtual ElementPtr adaptToModel(const TiXmlElement& xml) = 0;
    virtual std::shared_ptr<TiXmlElement> adaptToXmlElement(ElementPtr element) = 0;

    virtual ~DashAdapter() = default;
};

}  // namespace yv::core::media::playlist::dash
