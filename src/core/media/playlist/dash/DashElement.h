#pragma once

/// The common base of every element of the in-memory MPD.
///
/// The element model is plain data: it parses no value and validates nothing. Parents own their
/// children through shared pointers and no child points back to its parent. A tree has no locks:
/// any number of threads may read it while nobody changes it.

namespace yv::core::media::playlist::dash {

class DashElement {
public:
    DashElement();
    virtual ~DashElement();
};

}  // namespace yv::core::media::playlist::dash
