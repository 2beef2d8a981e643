package com.yorvane.cpp.tests;

import static org.junit.Assert.assertEquals;

import com.yorvane.cpp.exposed.core.Vantrel;

import org.junit.Test;

public class CoreNativesTest {
    @Test
    public void versionIsOneBeforeAndAfterInit() {
        assertEquals("1", Vantrel.getVersion());
        Vantrel.init();
        Vantrel.init();
        assertEquals("1", Vantrel.getVersion());
    }

    @Test
    public void mainQueueStillRunsAfterDispose() {
        Vantrel.init();
        Vantrel.processMessages();
        Vantrel.dispose();
        Vantrel.processMessages();
        Vantrel.init();
        assertEquals("1", Vantrel.getVersion());
    }
}
