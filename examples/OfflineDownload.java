import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.exposed.error.cpp.CPPNativeError;
import com.yorvane.cpp.internal.download.MediaDownloader;
import com.yorvane.cpp.internal.proxy.LocalContentServer;
import java.util.HashMap;
import java.util.concurrent.CountDownLatch;

/**
 * Downloads a DASH presentation into one database file, then serves it to a player on this machine.
 *
 * <pre>OfflineDownload [--download-only] MANIFEST_URL DATABASE [SUBTITLE_URL]</pre>
 *
 * A file that holds part of a download is resumed; one that holds all of it is served at once. The
 * downloader is created, driven and pumped on this one thread, as the library requires.
 */
public final class OfflineDownload {
    private static final int BAR_WIDTH = 40;

    /** What the listener has heard; read and written only on this thread, inside the pump. */
    private static final class Outcome implements MediaDownloader.Listener {
        boolean playlistArrived;
        boolean finished;
        CPPNativeError failure;

        @Override
        public void onPlaylistRetrieved() {
            playlistArrived = true;
        }

        @Override
        public void onPlaylistRetrievalFailed(CPPNativeError error) {
            failure = error;
        }

        @Override
        public void onDownloadProgress(int downloaded, int total) {
            int filled = total == 0 ? BAR_WIDTH : BAR_WIDTH * downloaded / total;
            StringBuilder bar = new StringBuilder("\r[");
            for (int i = 0; i < BAR_WIDTH; i++) bar.append(i < filled ? '#' : ' ');
            System.out.print(bar.append("] ").append(downloaded).append('/').append(total));
            System.out.flush();
        }

        @Override
        public void onDownloadFinished() {
            finished = true;
        }

        @Override
        public void onDownloadFailed(CPPNativeError error) {
            failure = error;
        }
    }

    public static void main(String[] args) {
        boolean downloadOnly = args.length > 0 && args[0].equals("--download-only");
        int first = downloadOnly ? 1 : 0;
        if (args.length - first < 2 || args.length - first > 3) {
            System.err.println("usage: OfflineDownload [--download-only] MANIFEST_URL DATABASE [SUBTITLE_URL]");
            System.exit(2);
        }
        String manifestUrl = args[first];
        String database = args[first + 1];
        String subtitles = args.length - first == 3 ? args[first + 2] : null;
        try {
            Vantrel.init();
            download(manifestUrl, database, subtitles);
            if (!downloadOnly) serve(database);
        } catch (RuntimeException | InterruptedException e) {
            System.err.println("error: " + e.getMessage());
            System.exit(1);
        }
    }

    private static void download(String manifestUrl, String database, String subtitles) throws InterruptedException {
        Outcome outcome = new Outcome();
        try (MediaDownloader downloader = new MediaDownloader(database)) {
            downloader.setListener(outcome);
            if (downloader.hasCachedData()) {
                if (downloader.isDownloadComplete()) {
                    System.out.println("The download of " + downloader.getRemoteUrl() + " is complete.");
                    return;
                }
                System.out.println("Resuming the download of " + downloader.getRemoteUrl());
                downloader.start();
            } else {
                downloader.downloadPlaylist(manifestUrl);
                pumpUntil(() -> outcome.playlistArrived || outcome.failure != null);
                if (outcome.failure != null) throw failed("the manifest could not be fetched or read", outcome.failure);
                for (HashMap<String, String> track : downloader.getTracks()) {
                    System.out.println("  track " + track.get("id") + ": " + track.get("type") + ", "
                            + track.get("bitrate") + " bit/s " + track.get("language"));
                    downloader.downloadTrack(track.get("id"));
                }
                if (subtitles != null) {
                    downloader.downloadSideloadTrack(
                            MediaDownloader.TYPE_SUBTITLES, "subtitles", subtitles, "Subtitles", "en");
                }
            }
            pumpUntil(() -> outcome.finished || outcome.failure != null);
            System.out.println();
            if (outcome.failure != null) throw failed("the download failed", outcome.failure);
            System.out.println("Downloaded into " + database);
        }
    }

    private static void serve(String database) throws InterruptedException {
        LocalContentServer server = new LocalContentServer(database);
        server.start();
        CountDownLatch stopped = new CountDownLatch(1);
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            server.close();
            stopped.countDown();
        }));
        System.out.println("Serving offline at " + server.getLocalUrl() + " until interrupted");
        stopped.await();
    }

    private interface Condition {
        boolean holds();
    }

    private static void pumpUntil(Condition condition) throws InterruptedException {
        while (!condition.holds()) {
            Vantrel.processMessages();
            Thread.sleep(1);
        }
    }

    private static RuntimeException failed(String what, CPPNativeError error) {
        return new RuntimeException(what + ": " + error.getDescription() + " (error " + error.getErrorCode() + ")");
    }
}
