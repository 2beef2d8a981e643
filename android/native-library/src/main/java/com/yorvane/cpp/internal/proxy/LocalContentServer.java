package com.yorvane.cpp.internal.proxy;

/**
 * Serves a finished download to a player on this device, over HTTP on the loopback address.
 *
 * <p>The constructor refuses a download that is not finished, exactly the files for which
 * {@code MediaDownloader.isDownloadComplete()} is false. The player asks for
 * {@link #getLocalUrl()} while the server runs. Use one object from one thread at a time; the
 * server answers on a thread of its own. {@link #close()} stops a running server.
 */
public class LocalContentServer implements AutoCloseable {
    static {
        System.loadLibrary("YVCore");
    }

    private long nativeHandle;

    public LocalContentServer(String path) {
        jniInit(path);
    }

    public void start() {
        jniStart();
    }

    public void stop() {
        jniStop();
    }

    /** "http://127.0.0.1:PORT/master.mpd". */
    public String getLocalUrl() {
        return jniGetLocalUrl();
    }

    @Override
    public void close() {
        jniClose();
    }

    private native void jniInit(String path);

    private native void jniStart();

    private native void jniStop();

    private native String jniGetLocalUrl();

    private native void jniClose();
}
