#pragma once

/// How long the local server keeps a connection on which nothing happens: the time-out that every
/// kept reply announces in its Keep-Alive line, and after which the socket reader closes the
/// connection.

namespace yv::core::network {

constexpr int kIdleTimeoutSeconds = 5;

}  // namespace yv::core::network
