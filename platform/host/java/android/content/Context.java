package android.content;

import java.io.File;

/** Desktop stand-in for Android's Context: only what the library's Java classes use. */
public abstract class Context {
    public abstract File getFilesDir();
}
