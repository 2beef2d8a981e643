package com.yorvane.cpp.tests;

import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.yorvane.cpp.exposed.security.SignatureGenerator;

import org.junit.Test;

public class SignatureWithoutKeyTest {
    @Test
    public void signingWithoutAKeyRaisesARuntimeException() {
        try {
            SignatureGenerator.generate("text");
            fail("signed without a key");
        } catch (RuntimeException expected) {
            assertTrue(expected.getMessage(), expected.getMessage().contains("YV_SIGNATURE_KEY"));
        }
    }
}
