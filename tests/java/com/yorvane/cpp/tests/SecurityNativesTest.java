package com.yorvane.cpp.tests;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.yorvane.cpp.exposed.security.Hasher;
import com.yorvane.cpp.exposed.security.SignatureGenerator;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

import javax.crypto.Mac;
import javax.crypto.SecretKey;

import org.junit.BeforeClass;
import org.junit.Test;

public class SecurityNativesTest {
    private static final byte[] KEY = "0123456789abcdef".getBytes();
    private static final String[] TEXTS = {"", "abc", "caf\u00e9", "emoji \ud83d\ude00", "zero\u0000inside", "\udc00"};

    @BeforeClass
    public static void setKey() {
        TestKeys.setSignatureKey(KEY);
    }

    /** The bytes Java's JNI hands out for a text: modified UTF-8. */
    static byte[] modifiedUtf8(String text) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        new DataOutputStream(bytes).writeUTF(text);
        byte[] all = bytes.toByteArray();
        return Arrays.copyOfRange(all, 2, all.length);
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) text.append(String.format("%02x", b & 0xff));
        return text.toString();
    }

    static String digest(String algorithm, String text) throws Exception {
        return hex(java.security.MessageDigest.getInstance(algorithm).digest(modifiedUtf8(text)));
    }

    @Test
    public void digestsAreOverModifiedUtf8() throws Exception {
        for (String text : TEXTS) {
            assertEquals(text, digest("MD5", text), Hasher.md5(text));
            assertEquals(text, digest("SHA-256", text), Hasher.sha256(text));
            assertEquals(text, digest("SHA-512", text), Hasher.sha512(text));
        }
        assertEquals(digest("MD5", ""), Hasher.md5(null));
        assertEquals("900150983cd24fb0d6963f7d28e17f72", Hasher.md5("abc"));
    }

    /** The test key in the raw form that the JDK's HMAC takes. */
    static SecretKey hmacKey() {
        return new SecretKey() {
            private static final long serialVersionUID = 1L;

            @Override
            public String getAlgorithm() {
                return "HmacSHA256";
            }

            @Override
            public String getFormat() {
                return "RAW";
            }

            @Override
            public byte[] getEncoded() {
                return KEY.clone();
            }
        };
    }

    static String expectedSignature(String text) throws Exception {
        Mac mac = Mac.getInstance("HmacSHA256");
        mac.init(hmacKey());
        return hex(mac.doFinal(modifiedUtf8(text))).toUpperCase();
    }

    @Test
    public void signsUnderTheKeyTheSameFromEveryThread() throws Exception {
        for (String text : TEXTS) assertEquals(text, expectedSignature(text), SignatureGenerator.generate(text));
        assertEquals(expectedSignature(""), SignatureGenerator.generate(null));

        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            Set<Future<String>> results = new HashSet<>();
            for (int i = 0; i < 64; ++i) results.add(pool.submit(() -> SignatureGenerator.generate("same text")));
            String expected = expectedSignature("same text");
            for (Future<String> result : results) assertEquals(expected, result.get());
            assertTrue(expected.matches("[0-9A-F]{64}"));
        } finally {
            pool.shutdown();
        }
    }
}
