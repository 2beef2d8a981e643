package com.yorvane.cpp.tests;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import android.content.Context;

import com.yorvane.cpp.exposed.dataaccess.Criteria;
import com.yorvane.cpp.exposed.dataaccess.DataSource;

import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

import org.junit.After;
import org.junit.Before;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class DataSourceNativesTest {
    @Rule public TemporaryFolder folder = new TemporaryFolder();

    private Context context;
    private DataSource store;

    @Before
    public void open() {
        context = TestSupport.contextFor(folder.getRoot());
        store = new DataSource("store.db", context);
    }

    @After
    public void close() {
        store.close();
    }

    static HashMap<String, String> row(String... keysAndValues) {
        HashMap<String, String> row = new HashMap<>();
        for (int i = 0; i < keysAndValues.length; i += 2) row.put(keysAndValues[i], keysAndValues[i + 1]);
        return row;
    }

    static void assertRaises(String messagePart, Runnable call) {
        try {
            call.run();
            fail("no exception; expected one saying " + messagePart);
        } catch (RuntimeException expected) {
            assertTrue(expected.getMessage(), expected.getMessage().contains(messagePart));
        }
    }

    private List<String> namesIn(ArrayList<HashMap<String, String>> rows) {
        List<String> names = new ArrayList<>();
        for (HashMap<String, String> row : rows) names.add(row.get("name"));
        return names;
    }

    @Test
    public void storesUpdatesAndFindsRowsInTheFilesDirectory() {
        assertTrue(new File(folder.getRoot(), "store.db").isFile());
        String id = store.persist("people", row("name", "ada", "city", "london"));
        assertEquals(row("id", id, "name", "ada", "city", "london"), store.get("people", null).get(0));

        assertEquals(id, store.persist("people", row("id", id, "city", "paris", "born", "1815")));
        assertEquals(row("id", id, "name", "ada", "city", "paris", "born", "1815"), store.get("people", null).get(0));

        String other = store.persist("people", row("name", "alan"));
        assertNotEquals(id, other);
        store.deleteRow(id);
        assertEquals(Arrays.asList("alan"), namesIn(store.get("people", null)));
        assertTrue(store.get("nobody", null).isEmpty());
    }

    @Test
    public void givesJavaTextBackUnchanged() {
        String[] texts = {"caf\u00e9", "emoji \ud83d\ude00", "zero\u0000inside", "lone \udc00 surrogate", ""};
        for (String text : texts) {
            String id = store.persist("texts", row("value", text, "key \ud83d\ude00", text));
            Criteria criteria = new Criteria("value", text);
            HashMap<String, String> found = store.get("texts", criteria).get(0);
            criteria.close();
            // A lone surrogate is no character: it is found as stored, and comes back as U+FFFD, one for
            // each byte of its three, as the library repairs every ill-formed piece of text.
            String back = text.replace("\udc00", "\ufffd\ufffd\ufffd");
            assertEquals(row("id", id, "value", back, "key \ud83d\ude00", back), found);
        }
    }

    @Test
    public void aFileNameOrFolderWithAnEmojiNamesTheFileThatJavaSees() throws Exception {
        File emojiFolder = folder.newFolder("files \ud83d\ude00");
        DataSource emoji = new DataSource("caf\u00e9 \ud83d\ude00.db", TestSupport.contextFor(emojiFolder));
        try {
            emoji.persist("texts", row("value", "kept"));
            assertTrue(new File(emojiFolder, "caf\u00e9 \ud83d\ude00.db").isFile());
            for (String name : emojiFolder.list()) assertTrue(name, name.startsWith("caf\u00e9 \ud83d\ude00.db"));
        } finally {
            emoji.purge();
        }
        assertEquals(0, emojiFolder.list().length);
    }

    @Test
    public void searchesByCombinedCriteriaAndIgnoresClosedOnes() {
        for (String[] person : new String[][] {{"ada", "london"}, {"alan", "london"}, {"grace", "ny"}}) {
            store.persist("people", row("name", person[0], "city", person[1]));
        }
        Criteria london = new Criteria("city", "london");
        Criteria grace = new Criteria("name", "grace");
        Criteria alan = new Criteria("name", "alan");
        assertEquals(Arrays.asList("ada", "alan"), namesIn(store.get("people", london)));

        Criteria either = new Criteria("name", "ada").combine(grace, Criteria.OR);
        assertEquals(Arrays.asList("ada", "grace"), namesIn(store.get("people", either)));
        // "and" binds before "or": ada or (grace and london).
        either.combine(london, Criteria.AND);
        assertEquals(Arrays.asList("ada"), namesIn(store.get("people", either)));

        // A combined criterion is copied: closing it changes nothing, and its own siblings do not take part.
        grace.combine(alan, Criteria.OR);
        Criteria both = new Criteria("city", "ny").combine(grace, Criteria.AND);
        grace.close();
        grace.close();
        assertEquals(Arrays.asList("grace"), namesIn(store.get("people", both)));

        both.close();
        assertEquals(3, store.get("people", both).size());
        assertRaises("closed", () -> london.combine(both, Criteria.OR));
        assertRaises("closed", () -> both.combine(london, Criteria.OR));
        assertRaises("null", () -> london.combine(null, Criteria.OR));
        for (Criteria c : new Criteria[] {london, alan, either}) c.close();
    }

    @Test
    public void refusesRowsItCannotStore() {
        assertRaises("Values collection is not specified", () -> store.persist("people", row("id", "1")));
        assertRaises("null", () -> store.persist("people", null));
        HashMap<String, Object> raw = new HashMap<>();
        raw.put("count", 3);
        @SuppressWarnings("unchecked")
        HashMap<String, String> notText = (HashMap<String, String>) (HashMap<String, ?>) raw;
        assertRaises("not a String", () -> store.persist("people", notText));

        IllegalStateException thrown = new IllegalStateException("from the map");
        HashMap<String, String> failing = new HashMap<String, String>() {
            private static final long serialVersionUID = 1L;

            @Override
            public Set<Map.Entry<String, String>> entrySet() {
                throw thrown;
            }
        };
        try {
            store.persist("people", failing);
            fail("no exception");
        } catch (IllegalStateException expected) {
            assertSame(thrown, expected);
        }
        assertTrue(store.get("people", null).isEmpty());
    }

    /** A map of the application's own whose entry set is the given one. */
    @SuppressWarnings({"unchecked", "rawtypes"})
    static HashMap<String, String> mapWithEntries(Set entries) {
        return new HashMap<String, String>() {
            private static final long serialVersionUID = 1L;

            @Override
            public Set<Map.Entry<String, String>> entrySet() {
                return entries;
            }
        };
    }

    @Test
    public void refusesAMapWhoseEntrySetHandsOutNoEntries() {
        Set<Object> nullEntry = new java.util.HashSet<>();
        nullEntry.add(null);
        Set<Object> notAnEntry = new java.util.HashSet<>(Arrays.asList("name"));
        Set<Object> nullIterator = new java.util.HashSet<Object>() {
            private static final long serialVersionUID = 1L;

            @Override
            public java.util.Iterator<Object> iterator() {
                return null;
            }
        };
        Object[][] cases = {{null, "entry set is null"}, {nullIterator, "iterator is null"},
            {nullEntry, "not a Map.Entry"}, {notAnEntry, "not a Map.Entry"}};
        for (Object[] c : cases) {
            assertRaises((String) c[1], () -> store.persist("people", mapWithEntries((Set<?>) c[0])));
        }
        assertTrue(store.get("people", null).isEmpty());
    }

    @Test
    public void closedAndPurgedStoresRaiseAndPurgeRemovesTheFile() throws Exception {
        store.persist("people", row("name", "ada"));
        store.purge();
        assertFalse(new File(folder.getRoot(), "store.db").exists());
        assertRaises("Fail to get Sqlite DataSource for purge!", store::purge);
        assertRaises("closed", () -> store.get("people", null));
        assertRaises("closed", () -> store.persist("people", row("name", "x")));
        assertRaises("closed", () -> store.deleteRow("1"));
        store.close();
        store.close();

        DataSource reopened = new DataSource("store.db", context);
        assertTrue(reopened.get("people", null).isEmpty());
        reopened.close();
    }

    @Test
    public void aFailedPurgeLeavesAClosedStoreWhoseSearchesGiveNothing() throws Exception {
        store.persist("people", row("name", "ada"));
        File file = new File(folder.getRoot(), "store.db");
        assertTrue(file.delete());
        assertTrue(file.mkdir());
        Files.write(new File(file, "keeps the directory").toPath(), new byte[] {1});
        assertRaises("Error while deleting file", store::purge);
        assertTrue(store.get("people", null).isEmpty());
        assertRaises("DataSource is closed", () -> store.persist("people", row("name", "x")));
    }

    @Test
    public void aMissingOrFailingContextRaises() {
        assertRaises("Context", () -> new DataSource("x.db", null));
        IllegalStateException thrown = new IllegalStateException("no files directory");
        Context failing =
                new Context() {
                    @Override
                    public File getFilesDir() {
                        throw thrown;
                    }
                };
        try {
            new DataSource("x.db", failing);
            fail("no exception");
        } catch (IllegalStateException expected) {
            assertSame(thrown, expected);
        }
        assertRaises("unable to open", () -> new DataSource("no/such/dir/x.db", context));
    }

    @Test
    public void returnsTenThousandRowsFromOneSearch() {
        // The test VM has a 64 MB heap; maps sized by the number of rows would need gigabytes.
        final int count = 10_000;
        for (int i = 0; i < count; ++i) store.persist("many", row("n", Integer.toString(i), "text", "row"));
        ArrayList<HashMap<String, String>> rows = store.get("many", null);
        assertEquals(count, rows.size());
        assertEquals(row("id", rows.get(9_999).get("id"), "n", "9999", "text", "row"), rows.get(9_999));
    }
}
