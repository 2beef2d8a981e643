package com.yorvane.cpp.exposed.security;

/**
 * Digests of a text, as lowercase hexadecimal. The digested bytes are those of the text's JNI
 * modified UTF-8 form. Safe from any thread.
 */
public final class Hasher {
    static {
        System.loadLibrary("YVCore");
    }

    private Hasher() {}

    public static String md5(String text) {
        return jniMD5(text);
    }

    public static String sha256(String text) {
        return jniSHA256(text);
    }

    public static String sha512(String text) {
        return jniSHA512(text);
    }

    private static native String jniMD5(String text);

    private static native String jniSHA256(String text);

    private static native String jniSHA512(String text);
}
