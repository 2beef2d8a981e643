/*
 * Runs a NetworkRequest to its end and gathers what its events report into one Outcome. The events
 * reach the handlers while pumpUntil runs the main queue, so fetch blocks its caller but needs no
 * thread of its own.
 */
#include "RequestFetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/NetworkError.h"
#include "core/network/NetworkRequest.h"
#include "core/utils/Url.h"
#include "support/MainQueuePump.h"

namespace yv::test {

using core::network::NetworkRequest;
using core::utils::Url;

int Outcome::code() const {
    return error ? error->getErrorCode() : 0;
}

int Outcome::httpStatus() const {
    return error ? std::dynamic_pointer_cast<NetworkError>(error)->getHttpStatusCode() : 0;
}

Outcome fetch(const std::string& url) {
    Outcome outcome;
    auto request = std::make_shared<NetworkRequest>(std::make_shared<Url>(url));
    // A body may come in several pieces, and only the first n bytes of each are appended.
    request->requestDataEvent += [&](NetworkRequest*, std::shared_ptr<NetworkRequest::Piece> piece, unsigned int n) {
        outcome.body.append(piece->data(), n);
    };
    request->requestFinishedEvent += [&](NetworkRequest*) { outcome.finished = true; };
    request->requestFailedEvent += [&](NetworkRequest*, Error::Ptr error) { outcome.error = error; };
    request->execute();
    EXPECT_TRUE(pumpUntil([&] { return outcome.finished || outcome.error; }, std::chrono::seconds(10))) << url;
    // The handlers refer to the local outcome, so the request is aborted before fetch returns,
    // also after a time-out.
    request->abort();
    return outcome;
}

}  // namespace yv::test
