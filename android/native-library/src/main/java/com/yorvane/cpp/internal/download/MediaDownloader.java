package com.yorvane.cpp.internal.download;

import com.yorvane.cpp.exposed.error.cpp.CPPNativeError;

import java.util.ArrayList;
import java.util.HashMap;

/**
 * One download of a DASH presentation into one database file, resumable in a later process.
 *
 * <p>Threading: create the downloader, call its methods and pump the main queue
 * ({@code Vantrel.processMessages()}) on one and the same thread. The listener is called inside
 * that pump, on that thread; it may call any method of this object, {@link #close()} included,
 * after which no callback follows.
 *
 * <p>A track is a map with the keys "id", "type" ("video", "audio", "subtitles" or ""), "name",
 * "language" and "bitrate".
 */
public class MediaDownloader implements AutoCloseable {
    /** The five callbacks of a download. */
    public interface Listener {
        void onPlaylistRetrieved();

        void onPlaylistRetrievalFailed(CPPNativeError error);

        void onDownloadProgress(int downloaded, int total);

        void onDownloadFinished();

        void onDownloadFailed(CPPNativeError error);
    }

    public static final int TYPE_VIDEO = 1;
    public static final int TYPE_AUDIO = 2;
    public static final int TYPE_SUBTITLES = 3;

    static {
        System.loadLibrary("YVCore");
    }

    private long nativeHandle;
    private volatile Listener listener;

    /** Opens the download stored in the database file at {@code path}, or a new one. */
    public MediaDownloader(String path) {
        jniInit(path);
    }

    public void setListener(Listener listener) {
        this.listener = listener;
    }

    /**
     * Fetches the manifest; the listener hears once whether it arrived. Throws for a null URL, and
     * while an earlier call's fetch still runs.
     */
    public void downloadPlaylist(String url) {
        jniDownloadPlaylist(url);
    }

    /** The manifest URL, or "" before one is known. */
    public String getRemoteUrl() {
        return jniGetRemoteUrl();
    }

    /** The tracks of the manifest, in its order; empty before the manifest has arrived. */
    public ArrayList<HashMap<String, String>> getTracks() {
        return jniGetTracks();
    }

    /** The chosen tracks: those of the manifest first, then the side-loaded ones. */
    public ArrayList<HashMap<String, String>> getCachedTracks() {
        return jniGetCachedTracks();
    }

    /** Chooses the manifest's track with this id (as {@link #getTracks()} gives it). */
    public void downloadTrack(String id) {
        jniDownloadTrack(id);
    }

    /** Chooses a file outside the manifest, such as a subtitle file ({@link #TYPE_SUBTITLES}). */
    public void downloadSideloadTrack(int type, String id, String url, String name, String language) {
        jniDownloadSideloadTrack(type, id, url, name, language, 0);
    }

    public void start() {
        jniStart();
    }

    public void stop() {
        jniStop();
    }

    public boolean isDownloading() {
        return jniIsDownloading();
    }

    /**
     * Whether the file holds a manifest, a chosen track, and every item that the chosen tracks need:
     * the files that a {@code LocalContentServer} serves.
     */
    public boolean isDownloadComplete() {
        return jniIsDownloadComplete();
    }

    /** Whether the file holds a manifest from an earlier run. */
    public boolean hasCachedData() {
        return jniHasCachedData();
    }

    /** Stored items divided by all items of the chosen tracks, 0 to 1. */
    public float getProgress() {
        return jniGetProgress();
    }

    @Override
    public void close() {
        jniClose();
    }

    private void nativeCallbackPlaylistRetrieved() {
        Listener current = listener;
        if (current != null) current.onPlaylistRetrieved();
    }

    private void nativeCallbackPlaylistRetrievalFailed(CPPNativeError error) {
        Listener current = listener;
        if (current != null) current.onPlaylistRetrievalFailed(error);
    }

    private void nativeCallbackDownloadProgress(int downloaded, int total) {
        Listener current = listener;
        if (current != null) current.onDownloadProgress(downloaded, total);
    }

    private void nativeCallbackDownloadFinished() {
        Listener current = listener;
        if (current != null) current.onDownloadFinished();
    }

    private void nativeCallbackDownloadFailed(CPPNativeError error) {
        Listener current = listener;
        if (current != null) current.onDownloadFailed(error);
    }

    private native void jniInit(String path);

    private native void jniStart();

    private native void jniStop();

    private native void jniDownloadPlaylist(String url);

    private native String jniGetRemoteUrl();

    private native boolean jniIsDownloading();

    private native boolean jniIsDownloadComplete();

    private native boolean jniHasCachedData();

    private native void jniDownloadTrack(String id);

    private native void jniDownloadSideloadTrack(
            int type, String id, String url, String name, String language, int unused);

    private native float jniGetProgress();

    private native ArrayList<HashMap<String, String>> jniGetCachedTracks();

    private native ArrayList<HashMap<String, String>> jniGetTracks();

    private native void jniClose();
}
