/*
 * Checks that errors are values fixed when their builder builds them, and that questions an error
 * cannot answer itself go down the chain of underlying errors. The chain is built from the root
 * upwards, as a builder takes the finished error beneath it. Network errors join the same chains
 * but keep their own domain, status code and URL. The last case covers the macro that logs a text
 * and throws it.
 */
#include "core/Error.h"

#include <gtest/gtest.h>

#include "core/NetworkError.h"

namespace {

using yv::Error;
using yv::NetworkError;

TEST(Error, BuildsWithDefaults) {
    Error::Ptr error = Error::Builder(7).build();
    EXPECT_EQ(error->getErrorCode(), 7);
    EXPECT_EQ(error->getErrorDomain(), "DefaultErrorDomain");
    EXPECT_EQ(error->getErrorDescription(), "");
    EXPECT_EQ(error->getLocalizedErrorDescription(), "");
    EXPECT_EQ(error->getUnderlyingError(), nullptr);
    EXPECT_EQ(error->getNetworkError(), nullptr);
    EXPECT_EQ(error->getRootError(), nullptr);
    EXPECT_EQ(error->getContextData(), nullptr);
    EXPECT_STREQ(error->what(), "");
}

// The builder stays usable after build, so an error already handed out must not share the fields
// that later setters change.
TEST(Error, IsUnchangedByLaterUseOfItsBuilder) {
    Error::Builder builder(401);
    builder.setErrorDescription("first").setErrorDomain("CErrorDomain");
    Error::Ptr error = builder.build();
    builder.setErrorDescription("second");
    EXPECT_EQ(error->getErrorDescription(), "first");
    EXPECT_EQ(error->getErrorDomain(), "CErrorDomain");
    EXPECT_EQ(builder.build()->getErrorDescription(), "second");
}

// The chain runs from top (3) through middle (2) and network (203) to root (1), so each lookup
// from top has to pass at least one error that has no answer.
TEST(Error, FollowsTheUnderlyingChainButNeverAnswersWithItself) {
    auto context = std::make_shared<int>(9);
    Error::Ptr root = Error::Builder(1).setLocalizedErrorDescription("root text").setContextData(context).build();
    std::shared_ptr<NetworkError> network = NetworkError::Builder(203).setUnderlyingError(root).build();
    Error::Ptr middle = Error::Builder(2).setUnderlyingError(network).build();
    Error::Ptr top = Error::Builder(3).setUnderlyingError(middle).build();

    EXPECT_EQ(top->getUnderlyingError(), middle);
    EXPECT_EQ(top->getNetworkError(), network);
    EXPECT_EQ(top->getRootError(), root);
    // Nothing above root has a localised text, so the search goes all the way down to it.
    EXPECT_EQ(top->getLocalizedErrorDescription(), "root text");
    // The search starts beneath the error asked, and under network there is only root, a plain
    // error.
    EXPECT_EQ(network->getNetworkError(), nullptr);
    EXPECT_EQ(network->getRootError(), root);
    EXPECT_EQ(root->getContextData(), context);

    Error::Ptr own = Error::Builder(4).setLocalizedErrorDescription("own").setUnderlyingError(top).build();
    // A text of its own wins over "root text" further down.
    EXPECT_EQ(own->getLocalizedErrorDescription(), "own");

    // An error of the network domain that is no NetworkError ends the search.
    Error::Ptr impostor = Error::Builder(5).setErrorDomain("NetworkErrorDomain").setUnderlyingError(network).build();
    // The impostor wraps a real NetworkError, so a search that went on past it would return
    // network here and not null.
    EXPECT_EQ(Error::Builder(6).setUnderlyingError(impostor).build()->getNetworkError(), nullptr);
}

TEST(NetworkError, AlwaysReportsTheNetworkDomainAndStatus204UntilSet) {
    // Every setter keeps the chain on the network builder, so this builds a NetworkError.
    std::shared_ptr<NetworkError> error = NetworkError::Builder(203)
                                              .setErrorDomain("CErrorDomain")
                                              .setLocalizedErrorDescription("")
                                              .setUnderlyingError(nullptr)
                                              .setException(std::exception())
                                              .setContextData(nullptr)
                                              .build();
    // The domain given to the builder above has no effect on a network error.
    EXPECT_EQ(error->getErrorDomain(), "NetworkErrorDomain");
    EXPECT_EQ(error->getHttpStatusCode(), 204);
    EXPECT_EQ(error->getUrl(), "");
    EXPECT_EQ(error->getNetworkError(), nullptr);

    Error::Ptr chained =
        NetworkError::Builder(205).setErrorDescription("Not Found").setUrl("http://h/x").setHttpStatusCode(404).build();
    // The error was held through its base type, so the cast succeeds only if build made a
    // NetworkError and not a plain Error.
    auto network = std::dynamic_pointer_cast<NetworkError>(chained);
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->getErrorCode(), 205);
    EXPECT_EQ(network->getErrorDescription(), "Not Found");
    EXPECT_EQ(network->getHttpStatusCode(), 404);
    EXPECT_EQ(network->getUrl(), "http://h/x");
}

TEST(YVException, ThrowLoggedWritesTheSameTextAtError) {
    try {
        YV_THROW_LOGGED(nullptr, std::string("bad input"));
        // Reached only when the macro returns without throwing.
        FAIL();
    } catch (const yv::core::YVException& e) {
        EXPECT_STREQ(e.what(), "bad input");
    }
}

}  // namespace
