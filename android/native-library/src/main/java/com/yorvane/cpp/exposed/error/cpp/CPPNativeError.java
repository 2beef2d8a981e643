package com.yorvane.cpp.exposed.error.cpp;

/**
 * A failure that the native library reported, with its chain of underlying errors. Built by native
 * code through the setters; read by the application through the getters.
 */
public class CPPNativeError {
    private int errorCode;
    private String domain;
    private String description;
    private String localizedDescription;
    private CPPNativeError underlyingError;

    public CPPNativeError() {}

    public int getErrorCode() {
        return errorCode;
    }

    public String getDomain() {
        return domain;
    }

    public String getDescription() {
        return description;
    }

    public String getLocalizedDescription() {
        return localizedDescription;
    }

    /** The error that caused this one, or null. */
    public CPPNativeError getUnderlyingError() {
        return underlyingError;
    }

    public void setErrorCode(int errorCode) {
        this.errorCode = errorCode;
    }

    public void setDomain(String domain) {
        this.domain = domain;
    }

    public void setDescription(String description) {
        this.description = description;
    }

    public void setLocalizedDescription(String localizedDescription) {
        this.localizedDescription = localizedDescription;
    }

    public void setUnderlyingError(CPPNativeError underlyingError) {
        this.underlyingError = underlyingError;
    }

    @Override
    public String toString() {
        return domain + " " + errorCode + ": " + description;
    }
}
