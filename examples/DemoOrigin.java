import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A content origin for the demo: serves one directory on 127.0.0.1 at a port the system chooses,
 * and prints its URL. "manifest.mpd" is ffmpeg's "source.mpd" with each Representation's
 * SegmentTemplate moved up to its AdaptationSet, the form the downloader reads. Ends when its
 * standard input closes.
 */
public final class DemoOrigin {
    private static final Pattern REPRESENTATION_TEMPLATE =
            Pattern.compile("(<Representation[^>]*>)((?:(?!</Representation>).)*?)(<SegmentTemplate.*?</SegmentTemplate>)",
                    Pattern.DOTALL);

    public static void main(String[] args) throws IOException {
        Path root = Paths.get(args[0]).toAbsolutePath().normalize();
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 16);
        server.createContext("/", exchange -> {
            Path file = root.resolve(exchange.getRequestURI().getPath().substring(1)).normalize();
            byte[] body = null;
            if (file.startsWith(root) && file.getFileName().toString().equals("manifest.mpd")) {
                body = templatesOnTheSets(root.resolve("source.mpd"));
            } else if (file.startsWith(root) && Files.isRegularFile(file)) {
                body = Files.readAllBytes(file);
            }
            exchange.sendResponseHeaders(body == null ? 404 : 200, body == null ? -1 : body.length);
            try (OutputStream out = exchange.getResponseBody()) {
                if (body != null) out.write(body);
            }
        });
        server.start();
        System.out.println("http://127.0.0.1:" + server.getAddress().getPort() + "/");
        System.out.flush();
        while (System.in.read() >= 0) {}
        server.stop(0);
    }

    private static byte[] templatesOnTheSets(Path source) throws IOException {
        String manifest = new String(Files.readAllBytes(source), StandardCharsets.UTF_8);
        StringBuffer moved = new StringBuffer();
        Matcher m = REPRESENTATION_TEMPLATE.matcher(manifest);
        while (m.find()) m.appendReplacement(moved, Matcher.quoteReplacement(m.group(3) + m.group(1) + m.group(2)));
        m.appendTail(moved);
        return moved.toString().getBytes(StandardCharsets.UTF_8);
    }
}
