import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.exposed.error.cpp.CPPNativeError;
import com.yorvane.cpp.internal.download.MediaDownloader;
import com.yorvane.cpp.internal.proxy.LocalContentServer;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CountDownLatch;

/**
 * Downloads a DASH presentation into one database file, then serves it to a player on this machine.
 *
 * <pre>OfflineDownload [--download-only] MANIFEST_URL DATABASE [SUBTITLE_URL]</pre>
 *
 * A file that holds part of a download is resumed, with the tracks that were not chosen yet; one
 * that holds all of it is served at once. A file that holds the download of another manifest is
 * refused. The downloader is created, driven and pumped on this one thread, as the library requires.
 */
public final class OfflineDownload {
    private static final int BAR_WIDTH = 40;
    private static final String SUBTITLES_ID = "subtitles";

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
                String stored = downloader.getRemoteUrl();
                if (!sameUrl(stored, manifestUrl)) {
                    throw new RuntimeException(database + " holds the download of " + stored + ", not of " + manifestUrl
                            + ": give that URL to resume or serve it, or another file for this one");
                }
                // Each choice of a track is stored by itself, so a process killed while choosing
                // leaves some chosen and others not: those are chosen now.
                Set<String> chosen = new HashSet<>();
                for (HashMap<String, String> track : downloader.getCachedTracks()) chosen.add(track.get("id"));
                List<HashMap<String, String>> missing = new ArrayList<>();
                for (HashMap<String, String> track : downloader.getTracks()) {
                    if (!chosen.contains(track.get("id"))) missing.add(track);
                }
                String missingSubtitles = chosen.contains(SUBTITLES_ID) ? null : subtitles;
                if (missing.isEmpty() && missingSubtitles == null && downloader.isDownloadComplete()) {
                    System.out.println("The download of " + stored + " is complete.");
                    return;
                }
                System.out.println("Resuming the download of " + stored);
                downloader.start();
                choose(downloader, missing, missingSubtitles);
            } else {
                downloader.downloadPlaylist(manifestUrl);
                pumpUntil(() -> outcome.playlistArrived || outcome.failure != null);
                if (outcome.failure != null) throw failed("the manifest could not be fetched or read", outcome.failure);
                choose(downloader, downloader.getTracks(), subtitles);
            }
            // Every item may have been stored already, in which case no callback is to come.
            if (!downloader.isDownloadComplete()) pumpUntil(() -> outcome.finished || outcome.failure != null);
            System.out.println();
            if (outcome.failure != null) throw failed("the download failed", outcome.failure);
            System.out.println("Downloaded into " + database);
        }
    }

    /** Chooses these tracks of the manifest, and the subtitle file unless it is null. */
    private static void choose(MediaDownloader downloader, List<HashMap<String, String>> tracks, String subtitles) {
        for (HashMap<String, String> track : tracks) {
            System.out.println("  track " + track.get("id") + ": " + track.get("type") + ", "
                    + track.get("bitrate") + " bit/s " + track.get("language"));
            downloader.downloadTrack(track.get("id"));
        }
        if (subtitles != null) {
            System.out.println("  track " + SUBTITLES_ID + ": " + subtitles);
            downloader.downloadSideloadTrack(MediaDownloader.TYPE_SUBTITLES, SUBTITLES_ID, subtitles, "Subtitles", "en");
        }
    }

    /** The same URL, also where one text writes the scheme or host in capitals or escapes differently. */
    private static boolean sameUrl(String stored, String given) {
        if (stored.equals(given)) return true;
        try {
            return new URI(stored).normalize().equals(new URI(given).normalize());
        } catch (URISyntaxException e) {
            return false;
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
