package com.yorvane.cpp.tests;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A content server on the loopback address that answers each HTTP/1.0 GET with raw bytes: what a
 * path was given, or else "bytes of PATH" for any path under /content/, or else a 404. A path may
 * be held: its requests wait, unanswered, until released.
 */
final class TestOrigin implements AutoCloseable {
    private final ServerSocket socket;
    private final Map<String, byte[]> responses = new ConcurrentHashMap<>();
    private final Map<String, AtomicInteger> requests = new ConcurrentHashMap<>();
    private volatile String heldPrefix;
    private volatile CountDownLatch release = new CountDownLatch(0);

    TestOrigin() throws IOException {
        socket = new ServerSocket(0, 64, InetAddress.getLoopbackAddress());
        Thread acceptor = new Thread(this::acceptAll, "test-origin");
        acceptor.setDaemon(true);
        acceptor.start();
    }

    String url(String path) {
        return "http://127.0.0.1:" + socket.getLocalPort() + path;
    }

    static byte[] bodyOf(String path) {
        return ("bytes of " + path).getBytes(StandardCharsets.UTF_8);
    }

    void serve(String path, byte[] body) {
        respond(path, concat(("HTTP/1.0 200 OK\r\nContent-Length: " + body.length + "\r\n\r\n").getBytes(), body));
    }

    void respond(String path, byte[] rawResponse) {
        responses.put(path, rawResponse);
    }

    /** Requests of paths that start with the prefix wait until {@link #releaseHeld()}. */
    void hold(String prefix) {
        release = new CountDownLatch(1);
        heldPrefix = prefix;
    }

    void releaseHeld() {
        heldPrefix = null;
        release.countDown();
    }

    int requestsOf(String path) {
        AtomicInteger count = requests.get(path);
        return count == null ? 0 : count.get();
    }

    @Override
    public void close() throws IOException {
        releaseHeld();
        socket.close();
    }

    private void acceptAll() {
        while (!socket.isClosed()) {
            try {
                Socket connection = socket.accept();
                Thread handler = new Thread(() -> answer(connection), "test-origin-request");
                handler.setDaemon(true);
                handler.start();
            } catch (IOException closed) {
                return;
            }
        }
    }

    private void answer(Socket connection) {
        try (Socket open = connection) {
            String path = requestPath(open.getInputStream());
            requests.computeIfAbsent(path, p -> new AtomicInteger()).incrementAndGet();
            String held = heldPrefix;
            if (held != null && path.startsWith(held)) release.await();
            OutputStream out = open.getOutputStream();
            out.write(responseFor(path));
            out.flush();
        } catch (IOException | InterruptedException ignored) {
            // The client went away; nothing to answer.
        }
    }

    private byte[] responseFor(String path) {
        byte[] given = responses.get(path);
        if (given != null) return given;
        if (path.startsWith("/content/")) {
            byte[] body = bodyOf(path);
            return concat(("HTTP/1.0 200 OK\r\nContent-Length: " + body.length + "\r\n\r\n").getBytes(), body);
        }
        return "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n".getBytes();
    }

    private static String requestPath(InputStream in) throws IOException {
        ByteArrayOutputStream head = new ByteArrayOutputStream();
        int matched = 0;
        while (matched < 4) {
            int b = in.read();
            if (b < 0) break;
            head.write(b);
            matched = (b == "\r\n\r\n".charAt(matched)) ? matched + 1 : (b == '\r' ? 1 : 0);
        }
        String requestLine = head.toString(StandardCharsets.ISO_8859_1).split("\r\n", 2)[0];
        String[] parts = requestLine.split(" ");
        return parts.length > 1 ? parts[1] : "";
    }

    static byte[] concat(byte[] first, byte[] second) {
        byte[] all = new byte[first.length + second.length];
        System.arraycopy(first, 0, all, 0, first.length);
        System.arraycopy(second, 0, all, first.length, second.length);
        return all;
    }
}
