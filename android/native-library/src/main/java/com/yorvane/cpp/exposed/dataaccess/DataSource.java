package com.yorvane.cpp.exposed.dataaccess;

import android.content.Context;

import java.util.ArrayList;
import java.util.HashMap;

/**
 * A persistent store of rows in named groups, in one database file in the application's files
 * directory. A row is a map of column names to texts; its "id" entry names the row.
 *
 * <p>One object is used from one thread at a time; several objects may be used from different
 * threads. Closing (or purging) releases the native store; every later call but {@link #close()}
 * throws a RuntimeException.
 */
public class DataSource implements AutoCloseable {
    static {
        System.loadLibrary("YVCore");
    }

    private long nativeHandle;

    /** Opens, or creates, the database file {@code name} in {@code context.getFilesDir()}. */
    public DataSource(String name, Context context) {
        jniInit(name, context);
    }

    /**
     * The live rows of the group that match the criteria (every row when it is null, or closed), in
     * the order they were created. A failing search is logged and gives an empty list.
     */
    public ArrayList<HashMap<String, String>> get(String groupName, Criteria criteria) {
        return jniGet(groupName, criteria);
    }

    /** Stores the row: a new one, or an update of the row that its "id" entry names. Returns the id. */
    public String persist(String groupName, HashMap<String, String> row) {
        return jniPersist(groupName, row);
    }

    /** Marks the row deleted; searches no longer find it. */
    public void deleteRow(String rowId) {
        jniDeleteRow(rowId);
    }

    @Override
    public void close() {
        jniClose();
    }

    /** Closes the store and deletes its database file. */
    public void purge() {
        jniPurge();
    }

    private native void jniInit(String name, Context context);

    private native ArrayList<HashMap<String, String>> jniGet(String groupName, Criteria criteria);

    private native String jniPersist(String groupName, HashMap<String, String> row);

    private native void jniDeleteRow(String rowId);

    private native void jniClose();

    private native void jniPurge();
}
