package com.yorvane.cpp.exposed.core;

/**
 * The library's process-wide core and its main queue.
 *
 * <p>The application calls {@link #processMessages()} repeatedly on one thread, its main-queue
 * thread; every downloader callback runs inside that call, on that thread. The other methods may
 * be called from any thread.
 */
public final class Vantrel {
    static {
        System.loadLibrary("YVCore");
    }

    private Vantrel() {}

    /** Creates the core on first use; later calls find the same one. */
    public static void init() {
        jniInit();
    }

    public static String getVersion() {
        return jniGetVersion();
    }

    /**
     * Runs the ready tasks of the main queue (at most 128) on the calling thread. An exception that
     * a callback threw meanwhile is thrown from here, after the other tasks have run.
     */
    public static void processMessages() {
        jniProcessMessages();
    }

    public static void dispose() {
        jniDispose();
    }

    private static native void jniInit();

    private static native String jniGetVersion();

    private static native void jniProcessMessages();

    private static native void jniDispose();
}
