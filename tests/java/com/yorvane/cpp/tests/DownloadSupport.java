package com.yorvane.cpp.tests;

import static org.junit.Assert.assertEquals;

import com.yorvane.cpp.internal.download.MediaDownloader;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.Socket;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;

/** The presentation that the download tests fetch, and a plain HTTP/1.0 client for the local server. */
final class DownloadSupport {
    static final String MANIFEST_PATH = "/content/manifest.mpd";

    private DownloadSupport() {}

    static byte[] manifest() throws IOException {
        return Files.readAllBytes(Paths.get(System.getProperty("yv.test.data"), "presentation.mpd"));
    }

    /** Opens the download and waits for its manifest. */
    static MediaDownloader retrieved(String path, String manifestUrl, RecordingListener listener) {
        MediaDownloader downloader = new MediaDownloader(path);
        downloader.setListener(listener);
        downloader.downloadPlaylist(manifestUrl);
        TestSupport.pumpUntil("the manifest", () -> listener.saw("retrieved") || listener.saw("retrieval failed"));
        return downloader;
    }

    /** The body of a GET that must answer 200. */
    static byte[] get(String url) throws IOException {
        URI uri = URI.create(url);
        try (Socket socket = new Socket(uri.getHost(), uri.getPort())) {
            OutputStream out = socket.getOutputStream();
            out.write(("GET " + uri.getRawPath() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").getBytes(StandardCharsets.US_ASCII));
            out.flush();
            ByteArrayOutputStream reply = new ByteArrayOutputStream();
            InputStream in = socket.getInputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0; ) reply.write(buffer, 0, n);
            byte[] all = reply.toByteArray();
            String text = new String(all, StandardCharsets.ISO_8859_1);
            int bodyAt = text.indexOf("\r\n\r\n");
            assertEquals(url + " answered " + text, "200", text.split(" ", 3)[1]);
            return Arrays.copyOfRange(all, bodyAt + 4, all.length);
        }
    }
}
