package com.yorvane.cpp.tests;

import com.yorvane.cpp.exposed.error.cpp.CPPNativeError;
import com.yorvane.cpp.internal.download.MediaDownloader;

import java.util.ArrayList;
import java.util.List;

/** Writes down every callback in order; a test may add what to do on each. */
class RecordingListener implements MediaDownloader.Listener {
    final List<String> calls = new ArrayList<>();
    final List<CPPNativeError> errors = new ArrayList<>();

    boolean saw(String call) {
        return calls.contains(call);
    }

    long count(String prefix) {
        return calls.stream().filter(c -> c.startsWith(prefix)).count();
    }

    /** Called after each callback has been written down. */
    void after(String call) {}

    @Override
    public void onPlaylistRetrieved() {
        record("retrieved");
    }

    @Override
    public void onPlaylistRetrievalFailed(CPPNativeError error) {
        errors.add(error);
        record("retrieval failed");
    }

    @Override
    public void onDownloadProgress(int downloaded, int total) {
        record("progress " + downloaded + "/" + total);
    }

    @Override
    public void onDownloadFinished() {
        record("finished");
    }

    @Override
    public void onDownloadFailed(CPPNativeError error) {
        errors.add(error);
        record("failed");
    }

    private void record(String call) {
        calls.add(call);
        after(call);
    }
}
