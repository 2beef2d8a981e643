#pragma once

// AES-128 in ECB (one block) and CBC (whole buffers), with C linkage.
//
// The module carries state from one call to the next: a CBC call with a null key uses the round keys
// of the previous call, and one with a null iv continues from the chaining value that the previous
// call left (its last ciphertext block). That state is the module's own copy, guarded by a lock, so
// calls may come from any thread; calls that rely on a null key or iv must still be ordered by their
// caller. Before any key was given the round keys are those of the all-zero key, and the chaining value
// is zero. Lengths are byte counts; only length / 16 whole blocks are processed. CBC encryption changes
// its input: afterwards each input block holds the plaintext XOR its chaining value.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void AES128_ECB_encrypt(const uint8_t* input, const uint8_t* key, uint8_t* output);
void AES128_ECB_decrypt(const uint8_t* input, const uint8_t* key, uint8_t* output);
void AES128_CBC_encrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key, const uint8_t* iv);
void AES128_CBC_decrypt_buffer(uint8_t* output, const uint8_t* input, uint32_t length, const uint8_t* key,
                               const uint8_t* iv);

#ifdef __cplusplus
}
#endif
