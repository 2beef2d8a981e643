package com.yorvane.cpp.tests;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.exposed.error.cpp.CPPNativeError;
import com.yorvane.cpp.exposed.error.cpp.CPPNativeNetworkError;
import com.yorvane.cpp.internal.download.MediaDownloader;
import com.yorvane.cpp.internal.proxy.LocalContentServer;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;

import org.junit.After;
import org.junit.Before;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class DownloaderNativesTest {
    @Rule public TemporaryFolder folder = new TemporaryFolder();

    private TestOrigin origin;
    private String path;
    private String manifestUrl;

    @Before
    public void startOrigin() throws Exception {
        Vantrel.init();
        origin = new TestOrigin();
        origin.serve(DownloadSupport.MANIFEST_PATH, DownloadSupport.manifest());
        manifestUrl = origin.url(DownloadSupport.MANIFEST_PATH);
        path = folder.getRoot().getPath() + "/download.db";
    }

    @After
    public void stopOrigin() throws Exception {
        origin.close();
    }

    static void assertRaises(String message, Runnable call) {
        try {
            call.run();
            fail("no exception; expected " + message);
        } catch (RuntimeException expected) {
            assertTrue(expected.getMessage(), expected.getMessage().contains(message));
        }
    }

    static List<String> ids(ArrayList<HashMap<String, String>> tracks) {
        List<String> ids = new ArrayList<>();
        for (HashMap<String, String> track : tracks) ids.add(track.get("id"));
        return ids;
    }

    static HashMap<String, String> track(String id, String type, String name, String language, String bitrate) {
        HashMap<String, String> track = new HashMap<>();
        track.put("id", id);
        track.put("type", type);
        track.put("name", name);
        track.put("language", language);
        track.put("bitrate", bitrate);
        return track;
    }

    /** The progress calls are 1/n .. n/n in order, and the download finished once, right after n/n. */
    static void assertWholeProgress(List<String> calls) {
        List<String> progress = new ArrayList<>();
        for (String call : calls) if (call.startsWith("progress")) progress.add(call);
        assertFalse(progress.isEmpty());
        int total = Integer.parseInt(progress.get(0).split("/")[1]);
        assertEquals(calls.toString(), total, progress.size());
        for (int i = 0; i < total; ++i) assertEquals("progress " + (i + 1) + "/" + total, progress.get(i));
        assertEquals(1, calls.stream().filter("finished"::equals).count());
        assertEquals("finished", calls.get(calls.size() - 1));
    }

    @Test
    public void downloadsAndServesTheChosenTracksWithTheNetworkGone() throws Exception {
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(path, manifestUrl, listener)) {
            assertEquals(manifestUrl, downloader.getRemoteUrl());
            ArrayList<HashMap<String, String>> tracks = downloader.getTracks();
            assertEquals(Arrays.asList("v1", "v2 \ud83d\ude00", "a1"), ids(tracks));
            assertEquals("video", tracks.get(0).get("type"));
            assertEquals("800000", tracks.get(0).get("bitrate"));
            assertEquals("audio", tracks.get(2).get("type"));
            assertEquals("en", tracks.get(2).get("language"));

            downloader.downloadTrack("v1");
            downloader.downloadTrack("a1");
            // Choosing a track starts the download.
            downloader.downloadSideloadTrack(
                    MediaDownloader.TYPE_SUBTITLES, "subs-en", origin.url("/content/subs/en.vtt"), "English", "en");
            assertTrue(downloader.isDownloading());
            assertRaises("Download is already started!", downloader::start);
            assertEquals(Arrays.asList("v1", "a1", "subs-en"), ids(downloader.getCachedTracks()));
            assertEquals(track("subs-en", "subtitles", "English", "en", "0"), downloader.getCachedTracks().get(2));

            TestSupport.pumpUntil("the download", () -> listener.saw("finished") || listener.saw("failed"));
            assertWholeProgress(listener.calls);
            assertTrue(downloader.isDownloadComplete());
            assertEquals(1.0f, downloader.getProgress(), 0.0f);
        }
        origin.close();

        try (LocalContentServer server = new LocalContentServer(path)) {
            server.start();
            String url = server.getLocalUrl();
            assertTrue(url, url.matches("http://127\\.0\\.0\\.1:\\d+/master\\.mpd"));
            String master = new String(DownloadSupport.get(url), StandardCharsets.UTF_8);
            assertTrue(master, master.contains("\"v1\""));
            assertFalse(master, master.contains("v2"));
            // The player follows the rewritten manifest, which names the stored files by their paths.
            String local = url.substring(0, url.length() - "/master.mpd".length());
            for (String file : new String[] {"/content/video/v1/seg-2000.m4s", "/content/subs/en.vtt"}) {
                assertArrayEquals(file, TestOrigin.bodyOf(file), DownloadSupport.get(local + file));
            }
            // Closed while it runs: the server is stopped first.
        }
    }

    @Test
    public void resumesInASecondVm() throws Exception {
        origin.hold("/content/video/v1/seg-4000");
        RecordingListener listener = new RecordingListener();
        MediaDownloader downloader = DownloadSupport.retrieved(path, manifestUrl, listener);
        downloader.downloadTrack("v1");
        TestSupport.pumpUntil("all but the held item", () -> origin.requestsOf("/content/video/v1/seg-4000.m4s") > 0
                && listener.count("progress") > 0 && progressLeft(listener) == 1);
        downloader.close();
        origin.releaseHeld();

        TestSupport.ChildResult child = TestSupport.runChildVm(ResumeDownloadMain.class, path, manifestUrl);
        assertEquals(child.output, 0, child.exitCode);
        String total = listener.calls.get(listener.calls.size() - 1).split("/")[1];
        assertTrue(child.output, child.output.contains("cached " + manifestUrl + " [v1]"));
        assertTrue(child.output, child.output.contains("progress " + total + "/" + total + "\nfinished\n"));
        assertFalse(child.output, child.output.contains("progress 1/"));

        try (MediaDownloader reopened = new MediaDownloader(path)) {
            assertTrue(reopened.isDownloadComplete());
        }
    }

    private static int progressLeft(RecordingListener listener) {
        String[] counts = listener.calls.get(listener.calls.size() - 1).substring("progress ".length()).split("/");
        return Integer.parseInt(counts[1]) - Integer.parseInt(counts[0]);
    }

    @Test
    public void systemExitInTheMiddleOfADownloadEndsTheProcessCleanly() throws Exception {
        origin.hold("/content/video/");
        TestSupport.ChildResult child = TestSupport.runChildVm(ExitMidDownloadMain.class, path, manifestUrl);
        assertEquals(child.output, 3, child.exitCode);
        for (String crash : new String[] {"SIGSEGV", "SIGABRT", "hs_err", "terminate called", "FATAL"}) {
            assertFalse(child.output, child.output.contains(crash));
        }
        assertTrue(child.output, child.output.contains("exiting with fetches in flight"));
    }

    @Test
    public void reportsNetworkAndParseFailuresAsErrorObjects() throws Exception {
        origin.respond("/content/missing.mpd",
                TestOrigin.concat("HTTP/1.0 404 Gone \u00ff".getBytes(StandardCharsets.ISO_8859_1),
                        "\ud83d\ude00\r\nContent-Length: 0\r\n\r\n".getBytes(StandardCharsets.UTF_8)));
        RecordingListener missing = new RecordingListener();
        try (MediaDownloader downloader =
                        DownloadSupport.retrieved(path, origin.url("/content/missing.mpd"), missing)) {
            assertEquals(Arrays.asList("retrieval failed"), missing.calls);
            CPPNativeError error = missing.errors.get(0);
            assertTrue(error instanceof CPPNativeNetworkError);
            CPPNativeNetworkError network = (CPPNativeNetworkError) error;
            assertEquals(205, network.getErrorCode());
            assertEquals("NetworkErrorDomain", network.getDomain());
            assertEquals(404, network.getHttpStatusCode());
            assertEquals(origin.url("/content/missing.mpd"), network.getUrl());
            assertTrue(network.getDescription(), network.getDescription().contains("Gone \ufffd\ud83d\ude00"));
            assertEquals("", network.getLocalizedDescription());
            assertEquals(null, network.getUnderlyingError());
            assertTrue(downloader.getTracks().isEmpty());
        }

        origin.serve("/content/broken.mpd", "this is no manifest".getBytes(StandardCharsets.UTF_8));
        RecordingListener broken = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(
                     folder.getRoot().getPath() + "/broken.db", origin.url("/content/broken.mpd"), broken)) {
            CPPNativeError error = broken.errors.get(0);
            assertFalse(error instanceof CPPNativeNetworkError);
            assertEquals(302, error.getErrorCode());
            assertEquals("DefaultErrorDomain", error.getDomain());
            assertTrue(downloader.getTracks().isEmpty());
        }
    }

    @Test
    public void aChunkThatFailsStopsTheDownloadWithAnErrorObject() {
        origin.respond("/content/video/v1/seg-0.m4s",
                "HTTP/1.0 500 Broken\r\nContent-Length: 0\r\n\r\n".getBytes(StandardCharsets.US_ASCII));
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(path, manifestUrl, listener)) {
            downloader.downloadTrack("v1");
            TestSupport.pumpUntil("the failure", () -> listener.saw("failed"));
            CPPNativeNetworkError error = (CPPNativeNetworkError) listener.errors.get(0);
            assertEquals(500, error.getHttpStatusCode());
            assertFalse(downloader.isDownloading());
            assertFalse(downloader.isDownloadComplete());
        }
    }

    @Test
    public void refusesMisuseWithRuntimeExceptions() {
        MediaDownloader downloader = new MediaDownloader(path);
        assertTrue(downloader.getTracks().isEmpty());
        assertEquals("", downloader.getRemoteUrl());
        assertFalse(downloader.hasCachedData());
        assertRaises("Request to download a track when playlist is NULL", () -> downloader.downloadTrack("v1"));
        downloader.close();

        MediaDownloader unfetched = new MediaDownloader(path);
        assertRaises("No playlist URL given", () -> unfetched.downloadPlaylist(null));
        unfetched.close();

        RecordingListener listener = new RecordingListener();
        try (MediaDownloader fetched = DownloadSupport.retrieved(path, manifestUrl, listener)) {
            // Retrieved but nothing chosen: nothing to play, as the server says too.
            assertFalse(fetched.isDownloadComplete());
            assertRaises("MediaDownloader is not at finished state", () -> new LocalContentServer(path));
            assertRaises("Track ID Specified is not valid", () -> fetched.downloadTrack("v3"));
            assertRaises("Playlist is already downloaded", () -> fetched.downloadPlaylist(manifestUrl));
            assertRaises("Download isn't started!", fetched::stop);
            assertTrue(fetched.getCachedTracks().isEmpty());
        }

        downloader.close();
        for (Runnable call : new Runnable[] {downloader::start, downloader::getTracks, downloader::getProgress,
                     downloader::isDownloading, () -> downloader.downloadTrack("v1")}) {
            assertRaises("MediaDownloader is closed", call);
        }
        assertRaises("unable to open", () -> new MediaDownloader(folder.getRoot().getPath() + "/no/such/dir/x.db"));
    }

    @Test
    public void anIdThatJavaReceivedRepairedStillNamesItsTrack() throws Exception {
        byte[] manifest = new String(DownloadSupport.manifest(), StandardCharsets.UTF_8)
                                  .replace("id=\"a1\"", "id=\"a\u0001\"")
                                  .getBytes(StandardCharsets.UTF_8);
        for (int i = 0; i < manifest.length; ++i) if (manifest[i] == 1) manifest[i] = (byte) 0xff;
        origin.serve("/content/odd.mpd", manifest);
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(path, origin.url("/content/odd.mpd"), listener)) {
            List<String> ids = ids(downloader.getTracks());
            assertEquals(Arrays.asList("v1", "v2 \ud83d\ude00", "a\ufffd"), ids);
            for (String id : ids) {
                try {
                    downloader.downloadTrack(id);
                } catch (RuntimeException refused) {
                    // The id named its track; only what comes after choosing it (its URLs) may refuse.
                    assertNotEquals(id, "Track ID Specified is not valid", refused.getMessage());
                }
            }
        }
    }

    @Test
    public void aCallbackMayCloseItsDownloaderAndNoCallbackFollows() throws Exception {
        for (String closingCall : new String[] {"retrieved", "progress 1/", "finished", "retrieval failed", "failed"}) {
            String file = folder.newFile().getPath();
            MediaDownloader[] downloader = new MediaDownloader[1];
            RecordingListener listener = new RecordingListener() {
                @Override
                void after(String call) {
                    MediaDownloader self = downloader[0];
                    self.getProgress();
                    self.getTracks();
                    self.getCachedTracks();
                    self.getRemoteUrl();
                    self.isDownloading();
                    self.isDownloadComplete();
                    self.hasCachedData();
                    if (call.startsWith(closingCall)) self.close();
                }
            };
            String url = closingCall.equals("retrieval failed") ? origin.url("/missing.mpd") : manifestUrl;
            if (closingCall.equals("failed")) {
                origin.respond("/content/video/v1/seg-2000.m4s", "HTTP/1.0 500 No\r\n\r\n".getBytes());
            }
            downloader[0] = new MediaDownloader(file);
            downloader[0].setListener(listener);
            downloader[0].downloadPlaylist(url);
            TestSupport.pumpUntil("the manifest", () -> !listener.calls.isEmpty());
            if (!closingCall.startsWith("retriev")) {
                downloader[0].downloadTrack("v1");
                TestSupport.pumpUntil(closingCall, () -> listener.calls.stream().anyMatch(c -> c.startsWith(closingCall)));
            }
            int seen = listener.calls.size();
            // What the closed download had in flight has long arrived once a whole other download is done.
            RecordingListener other = new RecordingListener();
            try (MediaDownloader second = DownloadSupport.retrieved(folder.newFile().getPath(), manifestUrl, other)) {
                second.downloadTrack("a1");
                TestSupport.pumpUntil("another download", () -> other.saw("finished"));
            }
            assertEquals(closingCall, seen, listener.calls.size());
            assertTrue(listener.calls.get(seen - 1).startsWith(closingCall));
            assertRaises("closed", downloader[0]::getProgress);
            downloader[0].close();
        }
    }

    @Test
    public void aCallbackMayChooseTracksAndStopAndRestartItsDownload() {
        MediaDownloader downloader = new MediaDownloader(path);
        RecordingListener listener = new RecordingListener() {
            @Override
            void after(String call) {
                if (call.equals("retrieved")) {
                    downloader.downloadTrack("v1");
                    downloader.downloadSideloadTrack(
                            MediaDownloader.TYPE_SUBTITLES, "subs", origin.url("/content/subs.vtt"), "", "");
                } else if (call.startsWith("progress 1/")) {
                    downloader.stop();
                    assertFalse(downloader.isDownloading());
                    downloader.start();
                }
            }
        };
        downloader.setListener(listener);
        downloader.downloadPlaylist(manifestUrl);
        TestSupport.pumpUntil("the download", () -> listener.saw("finished") || listener.saw("failed"));
        assertWholeProgress(listener.calls.subList(1, listener.calls.size()));
        assertEquals(Arrays.asList("v1", "subs"), ids(downloader.getCachedTracks()));
        downloader.close();
    }

    @Test
    public void aPathAndUrlsWithAnEmojiReachTheFileSystemAndTheNetworkAsUtf8() throws Exception {
        String emojiPath = folder.newFolder("downloads \ud83d\ude00").getPath() + "/caf\u00e9 \ud83d\ude00.db";
        String manifestPath = "/content/\ud83d\ude00/manifest.mpd";
        String escapedManifestPath = "/content/%F0%9F%98%80/manifest.mpd";
        origin.serve(escapedManifestPath, DownloadSupport.manifest());
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(emojiPath, origin.url(manifestPath), listener)) {
            assertTrue(new java.io.File(emojiPath).isFile());
            assertEquals(Arrays.asList("retrieved"), listener.calls);
            assertEquals(origin.url(escapedManifestPath), downloader.getRemoteUrl());
            downloader.downloadSideloadTrack(
                    MediaDownloader.TYPE_SUBTITLES, "subs", origin.url("/content/subs/\u00e9\ud83d\ude00.vtt"), "", "");
            downloader.downloadTrack("a1");
            TestSupport.pumpUntil("the download", () -> listener.saw("finished") || listener.saw("failed"));
            assertTrue(listener.calls.toString(), listener.saw("finished"));
        }
        assertEquals(1, origin.requestsOf(escapedManifestPath));
        assertEquals(1, origin.requestsOf("/content/subs/%C3%A9%F0%9F%98%80.vtt"));
        origin.close();
        try (LocalContentServer server = new LocalContentServer(emojiPath)) {
            server.start();
            String local = server.getLocalUrl().replace("/master.mpd", "");
            String file = "/content/subs/%C3%A9%F0%9F%98%80.vtt";
            assertArrayEquals(TestOrigin.bodyOf(file), DownloadSupport.get(local + file));
        }
    }

    @Test
    public void theServerRefusesAnUnfinishedDownloadAndAClosedHandle() {
        origin.hold("/content/video/");
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(path, manifestUrl, listener)) {
            downloader.downloadTrack("v1");
            assertFalse(downloader.isDownloadComplete());
        }
        String never = folder.getRoot().getPath() + "/never.db";
        String refused = folder.getRoot().getPath() + "/refused.db";
        try (MediaDownloader downloader = DownloadSupport.retrieved(refused, manifestUrl, new RecordingListener())) {
            assertRaises("Invalid percent encoding '%zz'", () -> downloader.downloadSideloadTrack(
                    MediaDownloader.TYPE_SUBTITLES, "subs", origin.url("/content/my%zzsubs.vtt"), "", ""));
            assertFalse(downloader.hasCachedData());
        }
        for (String file : new String[] {path, never, refused}) {
            LocalContentServer[] server = new LocalContentServer[1];
            assertRaises("MediaDownloader is not at finished state", () -> server[0] = new LocalContentServer(file));
            assertEquals(null, server[0]);
        }

        LocalContentServer closed = new LocalContentServer(finishedDownload());
        closed.close();
        closed.close();
        assertRaises("LocalContentServer is closed", closed::start);
        assertRaises("LocalContentServer is closed", closed::stop);
        assertRaises("LocalContentServer is closed", closed::getLocalUrl);

        try (LocalContentServer stopped = new LocalContentServer(finishedDownload())) {
            assertTrue(stopped.getLocalUrl(), stopped.getLocalUrl().endsWith(":-1/master.mpd"));
            stopped.start();
            assertRaises("Failed to start server", stopped::start);
            stopped.stop();
            assertRaises("Failed to stop server", stopped::stop);
        }
    }

    /** A finished download of the audio track alone, in a file of its own. */
    private String finishedDownload() {
        String file = folder.getRoot().getPath() + "/finished-" + System.nanoTime() + ".db";
        RecordingListener listener = new RecordingListener();
        try (MediaDownloader downloader = DownloadSupport.retrieved(file, manifestUrl, listener)) {
            downloader.downloadTrack("a1");
            TestSupport.pumpUntil("the audio track", () -> listener.saw("finished"));
        }
        return file;
    }

    @Test
    public void aJavaExceptionFromACallbackIsThrownFromTheNextPumpAndTheDownloadGoesOn() {
        RuntimeException thrown = new IllegalStateException("from the listener");
        RecordingListener listener = new RecordingListener() {
            @Override
            void after(String call) {
                if (call.startsWith("progress 1/") || call.startsWith("progress 2/")) throw thrown;
            }
        };
        try (MediaDownloader downloader = DownloadSupport.retrieved(path, manifestUrl, listener)) {
            downloader.downloadTrack("v1");
            int caught = 0;
            long end = System.currentTimeMillis() + TestSupport.DEADLINE_MS;
            while (!listener.saw("finished") && System.currentTimeMillis() < end) {
                try {
                    Vantrel.processMessages();
                } catch (IllegalStateException expected) {
                    assertSame(thrown, expected);
                    ++caught;
                }
            }
            assertWholeProgress(listener.calls);
            assertTrue(caught >= 1 && caught <= 2);
        }
    }
}
