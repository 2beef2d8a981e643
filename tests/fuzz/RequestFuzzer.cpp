#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/network/localserver/LocalHttpServer.h"

using namespace yv::core::network;

namespace {

// Answers every URI with a body that names it, and throws for one, as a provider may.
class EchoProvider final : public IOProvider {
public:
    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange) override {
        if (uri.find("throw") != std::string::npos) throw std::runtime_error("provider failure");
        return std::make_shared<std::vector<char>>(uri.begin(), uri.end());
    }
};

}  // namespace

// A request as a player's socket delivers it: parsed and answered on the server's own path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    static auto server = LocalHttpServer::create(std::make_shared<EchoProvider>());
    const std::vector<char> request(data, data + size);
    server->getResponseData(request);
    return 0;
}
