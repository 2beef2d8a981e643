#pragma once

/// The presentation behind data/escaped-urls-v1.db, a finished download written by the library as
/// it stood before items were keyed by the URL text the manifest names (see data/README.md).

namespace yv::test {

/// A manifest whose BaseURLs and templates carry reserved characters escaped, signed-URL queries, an
/// empty query value, ";" between query entries and a trailing "?", as CDNs write them. Its tracks
/// are v1 and a1; "{ORIGIN}" stands for the origin.
extern const char* const EscapedUrlManifest;

/// The target under which the origin serves that manifest.
extern const char* const EscapedUrlManifestTarget;

/// A manifest whose two tracks of the id v1 name "a%2Fb/" and "a/b/", behind data/colliding-urls-v1.db.
extern const char* const CollidingUrlManifest;

}  // namespace yv::test
