/*
 * Checks that signing and rights decryption use the key KeySettings holds at the time, and fail
 * with a runtime error naming the setting when there is none. Expected signatures come from
 * HmacSHA256 with the key passed in directly, so they do not depend on the shared state under
 * test. The second test replaces the key while four threads sign, and accepts only signatures made
 * entirely under one of the two keys.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/secure/HmacSHA256.h"
#include "core/secure/KeySettings.h"
#include "core/secure/SignatureGenerator.h"
#include "core/security/RightsDecryptor.h"

using yv::core::secure::HmacSHA256;
using yv::core::secure::KeySettings;
using yv::core::secure::SignatureGenerator;
using yv::core::security::RightsDecryptor;

namespace {

const KeySettings::Key firstTestKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const KeySettings::Key secondTestKey = {0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5, 0x96, 0x87,
                                        0x78, 0x69, 0x5a, 0x4b, 0x3c, 0x2d, 0x1e, 0x0f};

std::string expectedSignature(const std::string& text, const KeySettings::Key& key) {
    std::vector<char> message(text.begin(), text.end()), keyBytes(key.begin(), key.end());
    return HmacSHA256::make(message, keyBytes);
}

// If nothing is thrown, the text returned names no setting, so the caller's search for the name
// fails and prints it. An exception of another type passes through and fails the test by itself.
template <class Operation>
std::string messageOfRuntimeError(Operation operation) {
    try {
        operation();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

}  // namespace

// Keys stay for the life of the process, so the state without a key is seen only here, first.
TEST(KeySettings, RefusesToSignOrDecryptWithoutAKeyAndUsesTheOneHandedOver) {
#if YV_TEST_BUILT_IN_KEYS
    GTEST_SKIP() << "this build has a key built in";
#else
    const std::string oneBlock(32, '0');
    const std::string signatureFailure = messageOfRuntimeError([] { SignatureGenerator::generate("text"); });
    EXPECT_NE(signatureFailure.find("YV_SIGNATURE_KEY"), std::string::npos) << signatureFailure;
    const std::string rightsFailure = messageOfRuntimeError([&] { RightsDecryptor().decrypt("iv", oneBlock); });
    EXPECT_NE(rightsFailure.find("YV_RIGHTS_KEY"), std::string::npos) << rightsFailure;

    KeySettings::setSignatureKey(firstTestKey);
    EXPECT_EQ(SignatureGenerator::generate("text"), expectedSignature("text", firstTestKey));
    // The signature key does not stand in for the rights key: each is set on its own.
    EXPECT_THROW(RightsDecryptor().decrypt("iv", oneBlock), std::runtime_error);

    KeySettings::setRightsKey(firstTestKey);
    EXPECT_EQ(RightsDecryptor().decrypt("iv", oneBlock).size(), 16u);
    // A later key replaces the earlier one from the next signature on.
    KeySettings::setSignatureKey(secondTestKey);
    EXPECT_EQ(SignatureGenerator::generate("text"), expectedSignature("text", secondTestKey));
#endif
}

TEST(KeySettings, ChangesTheKeyWhileOtherThreadsSignWithoutMixingKeys) {
    const std::string text = "resource=42";
    const std::string withFirst = expectedSignature(text, firstTestKey);
    const std::string withSecond = expectedSignature(text, secondTestKey);
    // A key must be in place before the threads start: an exception for a missing key would leave
    // a thread's function and end the process.
    KeySettings::setSignatureKey(firstTestKey);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> signers;
    for (int i = 0; i < 4; i++) {
        signers.emplace_back([&] {
            while (!stop) {
                const std::string signature = SignatureGenerator::generate(text);
                if (signature != withFirst && signature != withSecond) wrong++;
            }
        });
    }
    // The first round switches to the second key and the rounds then alternate. A signer that read
    // half of each key would produce a signature matching neither text.
    for (int i = 0; i < 2000; i++) KeySettings::setSignatureKey(i % 2 ? firstTestKey : secondTestKey);
    stop = true;
    // The count is read only after all signers have ended, so no late mismatch is missed.
    for (auto& signer : signers) signer.join();
    EXPECT_EQ(wrong, 0);
}
