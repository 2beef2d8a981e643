package com.yorvane.cpp.tests;

import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.content.Context;

import com.yorvane.cpp.exposed.core.Vantrel;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

/** What the tests share: pumping the main queue, a files directory, and child VMs. */
final class TestSupport {
    static final long DEADLINE_MS = 20_000;

    private TestSupport() {}

    /** Pumps the main queue until the condition holds; fails the test when the deadline passes first. */
    static void pumpUntil(String what, BooleanSupplier condition) {
        long end = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(DEADLINE_MS);
        while (!condition.getAsBoolean()) {
            assertTrue("timed out waiting for " + what, System.nanoTime() < end);
            Vantrel.processMessages();
            Thread.yield();
        }
    }

    static Context contextFor(File directory) {
        return new Context() {
            @Override
            public File getFilesDir() {
                return directory;
            }
        };
    }

    static final class ChildResult {
        final int exitCode;
        final String output;

        ChildResult(int exitCode, String output) {
            this.exitCode = exitCode;
            this.output = output;
        }
    }

    /**
     * Runs the main class in a new VM with the same class path, library path and JNI checks, and
     * fails the test when that VM reports a JNI fault.
     */
    static ChildResult runChildVm(Class<?> mainClass, String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(new File(System.getProperty("java.home"), "bin/java").getPath());
        command.add("-Xcheck:jni");
        command.add("-Xmx64m");
        command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
        command.add("-cp");
        command.add(System.getProperty("java.class.path"));
        command.add(mainClass.getName());
        command.addAll(Arrays.asList(args));
        File log = File.createTempFile("child-vm", ".txt");
        try {
            Process process = new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(log).start();
            boolean ended = process.waitFor(DEADLINE_MS, TimeUnit.MILLISECONDS);
            if (!ended) process.destroyForcibly().waitFor();
            String output = new String(Files.readAllBytes(log.toPath()), StandardCharsets.UTF_8);
            assertTrue("child VM did not end: " + output, ended);
            assertNoJniReport(output);
            return new ChildResult(process.exitValue(), output);
        } finally {
            log.delete();
        }
    }

    static void assertNoJniReport(String output) {
        String[] reports = {"WARNING in native method", "FATAL ERROR in native method", "JNI local refs", "handler modified"};
        for (String report : reports) {
            assertFalse("the checking VM reported: " + output, output.contains(report));
        }
    }
}
