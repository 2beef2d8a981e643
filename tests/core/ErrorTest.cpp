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

TEST(Error, IsUnchangedByLaterUseOfItsBuilder) {
    Error::Builder builder(401);
    builder.setErrorDescription("first").setErrorDomain("CErrorDomain");
    Error::Ptr error = builder.build();
    builder.setErrorDescription("second");
    EXPECT_EQ(error->getErrorDescription(), "first");
    EXPECT_EQ(error->getErrorDomain(), "CErrorDomain");
    EXPECT_EQ(builder.build()->getErrorDescription(), "second");
}

TEST(NetworkError, AlwaysReportsTheNetworkDomainAndStatus204UntilSet) {
    NetworkError::Builder builder(203);
    builder.setErrorDomain("CErrorDomain");
    std::shared_ptr<NetworkError> error = builder.build();
    EXPECT_EQ(error->getErrorDomain(), "NetworkErrorDomain");
    EXPECT_EQ(error->getHttpStatusCode(), 204);
    EXPECT_EQ(error->getUrl(), "");
    EXPECT_EQ(error->getNetworkError(), nullptr);

    Error::Ptr chained =
        NetworkError::Builder(205).setErrorDescription("Not Found").setUrl("http://h/x").setHttpStatusCode(404).build();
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
        FAIL();
    } catch (const yv::core::YVException& e) {
        EXPECT_STREQ(e.what(), "bad input");
    }
}

}  // namespace
