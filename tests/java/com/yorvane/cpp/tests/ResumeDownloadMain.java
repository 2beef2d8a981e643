package com.yorvane.cpp.tests;

import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.internal.download.MediaDownloader;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;

/** A second process that opens a download by its file and finishes it. Arguments: the file's path. */
public final class ResumeDownloadMain {
    private ResumeDownloadMain() {}

    public static void main(String[] args) {
        Vantrel.init();
        RecordingListener listener = new RecordingListener() {
            @Override
            void after(String call) {
                System.out.println(call);
            }
        };
        try (MediaDownloader downloader = new MediaDownloader(args[0])) {
            downloader.setListener(listener);
            List<String> ids = new ArrayList<>();
            for (HashMap<String, String> track : downloader.getCachedTracks()) ids.add(track.get("id"));
            System.out.println((downloader.hasCachedData() ? "cached " : "new ") + downloader.getRemoteUrl() + " " + ids);
            downloader.start();
            TestSupport.pumpUntil("the download", () -> listener.saw("finished") || listener.saw("failed"));
        }
        System.exit(listener.saw("finished") ? 0 : 1);
    }
}
