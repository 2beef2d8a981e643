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
import java.util.regex.Matcher;
import java.util.regex.Pattern;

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

    /** The body of a GET that must answer 200; the server may keep the connection open. */
    static byte[] get(String url) throws IOException {
        URI uri = URI.create(url);
        try (Socket socket = new Socket(uri.getHost(), uri.getPort())) {
            socket.setSoTimeout((int) TestSupport.DEADLINE_MS);
            OutputStream out = socket.getOutputStream();
            out.write(("GET " + uri.getRawPath() + " HTTP/1.0\r\nHost: 127.0.0.1:" + uri.getPort() + "\r\n\r\n").getBytes(StandardCharsets.US_ASCII));
            out.flush();
            InputStream in = socket.getInputStream();
            ByteArrayOutputStream head = new ByteArrayOutputStream();
            while (!head.toString(StandardCharsets.ISO_8859_1).endsWith("\r\n\r\n")) {
                int b = in.read();
                if (b < 0) throw new IOException("the reply ended in its head: " + head);
                head.write(b);
            }
            String text = head.toString(StandardCharsets.ISO_8859_1);
            assertEquals(url + " answered " + text, "200", text.split(" ", 3)[1]);
            Matcher length = Pattern.compile("(?im)^Content-Length: *(\\d+)").matcher(text);
            if (!length.find()) throw new IOException("no Content-Length in " + text);
            byte[] body = new byte[Integer.parseInt(length.group(1))];
            for (int at = 0, n; at < body.length; at += n) {
                n = in.read(body, at, body.length - at);
                if (n < 0) throw new IOException("the body ended early");
            }
            return body;
        }
    }
}
