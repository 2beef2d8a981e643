package com.yorvane.cpp.tests;

/** Hands a signature key to the library from a test, through a native library of the tests. */
final class TestKeys {
    static {
        System.loadLibrary("YVCore");
        System.loadLibrary("yvtestkeys");
    }

    private TestKeys() {}

    static native void setSignatureKey(byte[] key);
}
