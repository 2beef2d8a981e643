package com.yorvane.cpp.exposed.dataaccess;

/**
 * A search criterion of {@link DataSource#get}: a column must equal a value, joined with the
 * criteria combined into it by OR or AND (AND binds first). Combining copies the other criterion's
 * own test, so it may be closed afterwards. One thread at a time; close when done.
 */
public class Criteria implements AutoCloseable {
    public static final int OR = 2;
    public static final int AND = 3;

    static {
        System.loadLibrary("YVCore");
    }

    private long nativeHandle;

    /** The test column == value; valueOperator is kept but every test is an equality test. */
    public Criteria(String column, String value, int valueOperator) {
        jniInit(column, value, valueOperator);
    }

    public Criteria(String column, String value) {
        this(column, value, 0);
    }

    /** Joins other's test to this one with {@link #OR} or {@link #AND}. */
    public Criteria combine(Criteria other, int criteriaOperator) {
        jniCombine(other, criteriaOperator);
        return this;
    }

    @Override
    public void close() {
        jniClose();
    }

    private native void jniInit(String value1, String value2, int valueOperator);

    private native void jniCombine(Criteria other, int criteriaOperator);

    private native void jniClose();
}
