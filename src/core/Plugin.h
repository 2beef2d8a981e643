#pragma once

/// The base of the plugins that the Core owns; it only makes their destruction polymorphic.

namespace yv::core {

class Plugin {
public:
    virtual ~Plugin() = default;
};

}  // namespace yv::core
