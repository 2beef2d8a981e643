package com.yorvane.cpp.exposed.security;

/**
 * The HMAC-SHA256 signature of a text under the library's signing key, as 64 capital hexadecimal
 * digits. Throws a RuntimeException when no key is configured. Safe from any thread.
 */
public final class SignatureGenerator {
    static {
        System.loadLibrary("YVCore");
    }

    private SignatureGenerator() {}

    public static String generate(String text) {
        return jniGenerateSignature(text);
    }

    private static native String jniGenerateSignature(String text);
}
