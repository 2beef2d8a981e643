import com.yorvane.cpp.exposed.core.Vantrel;
import com.yorvane.cpp.internal.download.MediaDownloader;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;

/**
 * The two ends of resume-after-kill, run as a source file.
 *
 * <pre>ResumeAfterKill choose-first-and-die MANIFEST_URL DATABASE</pre> fetches the manifest, chooses
 * its first track alone, waits until that track is stored and ends the process at once, as a kill
 * between the application's two choices would.
 *
 * <pre>ResumeAfterKill report DATABASE</pre> prints the chosen track ids and whether the download is
 * complete.
 */
public final class ResumeAfterKill {
    private static final long DEADLINE_MILLIS = 60_000;

    private interface Condition {
        boolean holds();
    }

    public static void main(String[] args) throws InterruptedException {
        Vantrel.init();
        if (args[0].equals("report")) {
            try (MediaDownloader downloader = new MediaDownloader(args[1])) {
                List<String> chosen = new ArrayList<>();
                for (HashMap<String, String> track : downloader.getCachedTracks()) chosen.add(track.get("id"));
                System.out.println("chosen " + String.join(",", chosen) + ", complete " + downloader.isDownloadComplete());
            }
            return;
        }
        MediaDownloader downloader = new MediaDownloader(args[2]);
        downloader.downloadPlaylist(args[1]);
        pumpUntil(() -> !downloader.getTracks().isEmpty());
        downloader.downloadTrack(downloader.getTracks().get(0).get("id"));
        pumpUntil(downloader::isDownloadComplete);
        Runtime.getRuntime().halt(0);
    }

    private static void pumpUntil(Condition condition) throws InterruptedException {
        long deadline = System.currentTimeMillis() + DEADLINE_MILLIS;
        while (!condition.holds()) {
            if (System.currentTimeMillis() > deadline) throw new IllegalStateException("not done within a minute");
            Vantrel.processMessages();
            Thread.sleep(1);
        }
    }
}
