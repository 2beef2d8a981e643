package com.yorvane.cpp.tests;

import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.internal.download.MediaDownloader;

/** A process that ends with System.exit while its fetches wait on the origin. Arguments: file, manifest URL. */
public final class ExitMidDownloadMain {
    private ExitMidDownloadMain() {}

    public static void main(String[] args) {
        Vantrel.init();
        RecordingListener listener = new RecordingListener();
        MediaDownloader downloader = DownloadSupport.retrieved(args[0], args[1], listener);
        downloader.downloadTrack("v1");
        for (int i = 0; i < 100; ++i) Vantrel.processMessages();
        System.out.println(downloader.isDownloading() ? "exiting with fetches in flight" : "nothing in flight");
        System.exit(3);
    }
}
