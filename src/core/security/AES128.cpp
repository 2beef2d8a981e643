#include "core/security/AES128.h"

#include <cstring>
#include <mutex>

#include "core/security/Aes128Cipher.h"

using yv::core::security::Aes128Cipher;

namespace {

struct ModuleState {
    std::mutex mutex;
    Aes128Cipher cipher;
    uint8_t chain[Aes128Cipher::blockSize] = {};
};

ModuleState& moduleState() {
    static ModuleState state;
    return state;
}

}  // namespace

extern "C" {

void AES128_ECB_encrypt(const uint8_t* input, const uint8_t* key, uint8_t* output) {
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memmove(output, input, Aes128Cipher::blockSize);
    state.cipher = Aes128Cipher(key);
    state.cipher.encryptBlock(output);
}

void AES128_ECB_decrypt(const uint8_t* input, const uint8_t* key, uint8_t* output) {
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memmove(output, input, Aes128Cipher::blockSize);
    state.cipher = Aes128Cipher(key);
    state.cipher.decryptBlock(output);
}

void AES128_CBC_encrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                               const uint8_t* iv) {
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (key) state.cipher = Aes128Cipher(key);
    if (iv) std::memcpy(state.chain, iv, Aes128Cipher::blockSize);
    state.cipher.encryptCbc(output, input, length, state.chain);
}

void AES128_CBC_decrypt_buffer(uint8_t* output, const uint8_t* input, uint32_t length, const uint8_t* key,
                               const uint8_t* iv) {
    ModuleState& state = moduleState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (key) state.cipher = Aes128Cipher(key);
    if (iv) std::memcpy(state.chain, iv, Aes128Cipher::blockSize);
    state.cipher.decryptCbc(output, input, length, state.chain);
}

}  // extern "C"
