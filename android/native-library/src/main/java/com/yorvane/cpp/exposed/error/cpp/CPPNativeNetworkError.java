package com.yorvane.cpp.exposed.error.cpp;

/** A network failure: a {@link CPPNativeError} with the HTTP status and the URL of the request. */
public class CPPNativeNetworkError extends CPPNativeError {
    private int httpStatusCode;
    private String url;

    public CPPNativeNetworkError() {}

    public int getHttpStatusCode() {
        return httpStatusCode;
    }

    public String getUrl() {
        return url;
    }

    public void setHttpStatusCode(int httpStatusCode) {
        this.httpStatusCode = httpStatusCode;
    }

    public void setUrl(String url) {
        this.url = url;
    }

    @Override
    public String toString() {
        return super.toString() + " (HTTP " + httpStatusCode + ", " + url + ")";
    }
}
