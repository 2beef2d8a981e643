#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "JNIArrayList.h"
#include "JNICallbackExceptions.h"
#include "JNIGuard.h"
#include "JNIHandle.h"
#include "JNIHashMap.h"
#include "JNILocalRef.h"
#include "JNINativeErrorFactory.h"
#include "JNIPendingException.h"
#include "JNIStringUtils.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/YVException.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/MediaTrack.h"
#include "core/media/playlist/MediaTrackType.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/utils/StringUtils.h"
#include "core/utils/Url.h"
#include "jni_container.h"

using yv::core::YVException;
using yv::core::downloads::MediaDownloader;
using yv::core::media::playlist::MediaTrack;
using yv::core::media::playlist::MediaTrackType;
using yv::core::media::playlist::SideloadTrack;

namespace {

using Holder = jni_container<MediaDownloader>;

constexpr int kTrackMapCapacity = 12;
constexpr const char* kErrorSignature = "(Lcom/yorvane/cpp/exposed/error/cpp/CPPNativeError;)V";

MediaDownloader* downloaderOf(JNIEnv* env, jobject self) {
    return requireHandle<Holder>(env, self, "MediaDownloader")->getCObject();
}

void* logPointer(const MediaDownloader* downloader) {
    return const_cast<void*>(static_cast<const void*>(downloader));
}

// What each callback needs to reach its Java object. The environment is taken for the thread on
// which the event is raised, which the threading rule makes the thread of jniInit.
struct CallbackTarget {
    JavaVM* vm;
    jobject javaObject;
    MediaDownloader* downloader;

    JNIEnv* env() const {
        JNIEnv* current = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&current), JNI_VERSION_1_6) != JNI_OK) {
            YV_LOG_WARN(logPointer(downloader), "Callback raised on a thread that is not a Java thread");
            return nullptr;
        }
        return current;
    }
};

// Calls one void method of the Java object. A Java exception that it throws is kept for the
// native in which the callback runs, so that the work of the main queue goes on without it
// pending; no JNI call is made while it is.
template <typename Invoke>
void callJava(const CallbackTarget& target, const char* method, const char* signature, Invoke&& invoke) {
    JNIEnv* env = target.env();
    if (!env) return;
    JNICallbackExceptions::keepPending(env);
    try {
        JNILocalRef<jclass> javaClass(env, env->GetObjectClass(target.javaObject));
        jmethodID id = env->GetMethodID(javaClass.get(), method, signature);
        JNIPendingException::throwIfPending(env);
        invoke(env, id);
    } catch (const JNIPendingException&) {
    } catch (const std::exception& exception) {
        YV_LOG_ERROR(logPointer(target.downloader), "Callback %s failed: %s", method, exception.what());
    }
    JNICallbackExceptions::keepPending(env);
}

void callWithError(const CallbackTarget& target, const char* method, const yv::Error::Ptr& error) {
    callJava(target, method, kErrorSignature, [&](JNIEnv* env, jmethodID id) {
        if (!error) throw YVException("The event carries no error");
        std::shared_ptr<JNICPPNativeError> javaError = createJNINativeError(env, *error);
        env->CallVoidMethod(target.javaObject, id, javaError->getJObject());
    });
}

void subscribeCallbacks(MediaDownloader& downloader, const CallbackTarget& target) {
    downloader.playlistRetrievedEvent += [target](MediaDownloader* source) {
        YV_LOG_DEBUG(nullptr, "Playlist Downloaded %p", logPointer(source));
        callJava(target, "nativeCallbackPlaylistRetrieved", "()V",
                 [&](JNIEnv* env, jmethodID id) { env->CallVoidMethod(target.javaObject, id); });
        YV_LOG_DEBUG(nullptr, "Playlist Downloaded Callback Complete %p", logPointer(source));
    };
    downloader.playlistRetrievalFailedEvent += [target](MediaDownloader* source, yv::Error::Ptr error) {
        YV_LOG_WARN(nullptr, "Playlist Download Failed %p", logPointer(source));
        callWithError(target, "nativeCallbackPlaylistRetrievalFailed", error);
        YV_LOG_WARN(nullptr, "Playlist Download Failed Callback Complete %p", logPointer(source));
    };
    downloader.downloadProgressEvent += [target](MediaDownloader* source, int stored, int total) {
        YV_LOG_DEBUG(nullptr, "Downloaded (%d/%d) %p", stored, total, logPointer(source));
        callJava(target, "nativeCallbackDownloadProgress", "(II)V", [&](JNIEnv* env, jmethodID id) {
            env->CallVoidMethod(target.javaObject, id, static_cast<jint>(stored), static_cast<jint>(total));
        });
    };
    downloader.downloadFinishedEvent += [target](MediaDownloader* source) {
        YV_LOG_DEBUG(nullptr, "Content Downloaded %p", logPointer(source));
        callJava(target, "nativeCallbackDownloadFinished", "()V",
                 [&](JNIEnv* env, jmethodID id) { env->CallVoidMethod(target.javaObject, id); });
        YV_LOG_DEBUG(nullptr, "Content Downloaded Callback Complete %p", logPointer(source));
    };
    downloader.downloadFailedEvent += [target](MediaDownloader* source, yv::Error::Ptr error) {
        YV_LOG_WARN(nullptr, "Content Download failed %p", logPointer(source));
        callWithError(target, "nativeCallbackDownloadFailed", error);
        YV_LOG_DEBUG(nullptr, "Content Downloaded failed callback complete %p", logPointer(source));
    };
}

const char* typeName(MediaTrackType type) {
    switch (type) {
        case MediaTrackType::Video:
            return "video";
        case MediaTrackType::Audio:
            return "audio";
        case MediaTrackType::Subtitle:
            return "subtitles";
        default:
            return "";
    }
}

JNIHashMap jniHashMapFromTrack(JNIEnv* env, const MediaTrack::Ptr& track) {
    YV_LOG_DEBUG(nullptr, "Requesting Track %s/%s", track->getId().c_str(), track->getName().c_str());
    JNIHashMap map(env, kTrackMapCapacity);
    map.put("id", track->getId());
    map.put("type", typeName(track->getType()));
    map.put("name", track->getName());
    map.put("language", track->getLanguage());
    map.put("bitrate", yv::core::utils::toString<int>(track->getBitrate()));
    return map;
}

jobject trackList(JNIEnv* env, const std::vector<MediaTrack::Ptr>& tracks, JNIArrayList& list) {
    for (const auto& track : tracks) {
        JNIHashMap map = jniHashMapFromTrack(env, track);
        list.add(map.getJObject());
    }
    return list.getObject();
}

// The track whose id Java holds: the same bytes, or else the same text as Java saw it, so that an
// id that Java received in its repaired form still names its track.
MediaTrack::Ptr findTrack(const std::vector<MediaTrack::Ptr>& tracks, const std::string& id) {
    for (const auto& track : tracks) {
        if (track->getId() == id) return track;
    }
    for (const auto& track : tracks) {
        if (JNIStringUtils::javaForm(track->getId()) == id) return track;
    }
    return nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniInit(JNIEnv* env, jobject self,
                                                                                      jstring path) {
    YV_LOG_DEBUG(nullptr, "jniInit");
    guardNative(env, [&] {
        try {
            if (getHandle<Holder>(env, self)) throw YVException("MediaDownloader is already open");
            const std::string file = JNIStringUtils::makeUtf8StringFromJstring(env, path);
            auto downloader = std::make_unique<MediaDownloader>(file);
            JavaVM* vm = nullptr;
            if (env->GetJavaVM(&vm) != JNI_OK) throw YVException("No Java VM");
            jobject global = env->NewGlobalRef(self);
            if (!global) throw YVException("Out of global references");
            auto holder = std::make_unique<Holder>(global, downloader.get());
            try {
                setHandle(env, self, holder.get());
            } catch (...) {
                env->DeleteGlobalRef(global);
                throw;
            }
            holder.release();
            MediaDownloader* created = downloader.release();
            YV_LOG_DEBUG(nullptr, "Created downloader %p using path %s", logPointer(created), file.c_str());
            subscribeCallbacks(*created, CallbackTarget{vm, global, created});
        } catch (const JNIPendingException&) {
            throw;
        } catch (const yv::Error::Ptr& error) {
            YV_LOG_ERROR(nullptr, "Catching yv::Error:Ptr : %s", error ? error->getErrorDescription().c_str() : "");
            throw;
        } catch (const std::exception& exception) {
            YV_LOG_ERROR(nullptr, "Catching std::exception : %s", exception.what());
            throw;
        }
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniStart(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        YV_LOG_DEBUG(nullptr, "jniStart()");
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "Start downloader %p", logPointer(downloader));
        downloader->start();
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniStop(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        YV_LOG_DEBUG(nullptr, "jniStop()");
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "Stop downloader %p", logPointer(downloader));
        downloader->stop();
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniDownloadPlaylist(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring url) {
    guardNative(env, [&] {
        YV_LOG_DEBUG(nullptr, "jniDownloadPlaylist()");
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "jniDownloadPlaylist() %p", logPointer(downloader));
        // A null string would become the empty URL, whose fetch fails only later, through a callback.
        if (!url) throw YVException("No playlist URL given");
        if (downloader->getPlaylist()) {
            YV_LOG_DEBUG(nullptr, "Playlist is already downloaded!");
            throw YVException("Playlist is already downloaded");
        }
        downloader->downloadPlaylist(
            std::make_shared<yv::core::utils::Url>(JNIStringUtils::makeUrlFromJstring(env, url)));
    });
}

JNIEXPORT jstring JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniGetRemoteUrl(JNIEnv* env,
                                                                                                 jobject self) {
    return guardNative<jstring>(env, nullptr, [&] {
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "Get Remote Url using downloader %p", logPointer(downloader));
        yv::core::utils::Url::Ptr url = downloader->getPlaylistUrl();
        return JNIStringUtils::makeJstring(env, url ? url->reference() : std::string()).release();
    });
}

JNIEXPORT jboolean JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniIsDownloading(JNIEnv* env,
                                                                                                   jobject self) {
    return guardNative<jboolean>(env, JNI_FALSE, [&] {
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "jniIsDownloading() %p", logPointer(downloader));
        return downloader->isStarted() ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT jboolean JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniIsDownloadComplete(JNIEnv* env,
                                                                                                        jobject self) {
    return guardNative<jboolean>(env, JNI_FALSE, [&] {
        YV_LOG_DEBUG(nullptr, "jniIsDownloadComplete()");
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "jniIsDownloadComplete() %p", logPointer(downloader));
        return downloader->isDownloadFinished() ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT jboolean JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniHasCachedData(JNIEnv* env,
                                                                                                   jobject self) {
    return guardNative<jboolean>(env, JNI_FALSE, [&] {
        YV_LOG_DEBUG(nullptr, "jniHasCachedData()");
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "jniHasCachedData() %p", logPointer(downloader));
        return downloader->hasCachedData() ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniDownloadTrack(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring trackId) {
    guardNative(env, [&] {
        MediaDownloader* downloader = downloaderOf(env, self);
        const std::string id = JNIStringUtils::makeStringFromJstring(env, trackId);
        auto playlist = downloader->getPlaylist();
        if (!playlist) {
            YV_LOG_WARN(nullptr, "Request to download a track %s when playlist is NULL using downloader %p", id.c_str(),
                        logPointer(downloader));
            throw YVException("Request to download a track when playlist is NULL");
        }
        MediaTrack::Ptr track = findTrack(playlist->getTracks(), id);
        if (!track) {
            YV_LOG_WARN(nullptr, "Invalid Track id (%s) specified using downloader %p", id.c_str(),
                        logPointer(downloader));
            throw YVException("Track ID Specified is not valid");
        }
        YV_LOG_DEBUG(nullptr, "Downloading track with id = %s using downloader %p", id.c_str(), logPointer(downloader));
        downloader->downloadTrack(track);
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniDownloadSideloadTrack(
    JNIEnv* env, jobject self, jint type, jstring trackId, jstring url, jstring name, jstring language, jint) {
    guardNative(env, [&] {
        MediaDownloader* downloader = downloaderOf(env, self);
        const std::string id = JNIStringUtils::makeStringFromJstring(env, trackId);
        const std::string trackUrl = JNIStringUtils::makeUrlFromJstring(env, url);
        const std::string trackName = JNIStringUtils::makeStringFromJstring(env, name);
        const std::string trackLanguage = JNIStringUtils::makeStringFromJstring(env, language);
        YV_LOG_DEBUG(nullptr, "jniDownloadSideloadTrack() id = %s using downloader %p", id.c_str(),
                     logPointer(downloader));
        auto sideload = std::make_shared<SideloadTrack>(id);
        sideload->setUrl(trackUrl);
        sideload->setName(trackName);
        sideload->setLanguage(trackLanguage);
        sideload->setType(static_cast<MediaTrackType>(type));
        downloader->downloadTrack(sideload);
    });
}

JNIEXPORT jfloat JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniGetProgress(JNIEnv* env,
                                                                                               jobject self) {
    return guardNative<jfloat>(env, 0.0f, [&] {
        MediaDownloader* downloader = downloaderOf(env, self);
        YV_LOG_DEBUG(nullptr, "jniGetProgress() %p", logPointer(downloader));
        return static_cast<jfloat>(downloader->getProgress());
    });
}

JNIEXPORT jobject JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniGetCachedTracks(JNIEnv* env,
                                                                                                    jobject self) {
    return guardNative<jobject>(env, nullptr, [&] {
        YV_LOG_DEBUG(nullptr, "jniGetCachedTracks()");
        MediaDownloader* downloader = downloaderOf(env, self);
        JNIArrayList list(env);
        YV_LOG_DEBUG(nullptr, "Requesting Cached Tracks using downloader %p", logPointer(downloader));
        return trackList(env, downloader->getScheduledTracks(), list);
    });
}

JNIEXPORT jobject JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniGetTracks(JNIEnv* env,
                                                                                              jobject self) {
    return guardNative<jobject>(env, nullptr, [&] {
        YV_LOG_DEBUG(nullptr, "jniGetTrack()");
        MediaDownloader* downloader = downloaderOf(env, self);
        JNIArrayList list(env);
        auto playlist = downloader->getPlaylist();
        if (!playlist) {
            YV_LOG_WARN(nullptr, "Playlist not available for downloader %p", logPointer(downloader));
            return list.getObject();
        }
        YV_LOG_DEBUG(nullptr, "Requesting Tracks using downloader %p", logPointer(downloader));
        return trackList(env, playlist->getTracks(), list);
    });
}

JNIEXPORT void JNICALL Java_com_yorvane_cpp_internal_download_MediaDownloader_jniClose(JNIEnv* env, jobject self) {
    guardNative(env, [&] {
        YV_LOG_DEBUG(nullptr, "jniClose()");
        Holder* holder = getHandle<Holder>(env, self);
        setHandle<void>(env, self, nullptr);
        if (!holder) return;
        MediaDownloader* downloader = holder->getCObject();
        YV_LOG_DEBUG(nullptr, "jniClose() %p", logPointer(downloader));
        env->DeleteGlobalRef(holder->getJObject());
        YV_LOG_DEBUG(nullptr, "Deleting downloader %p", logPointer(downloader));
        // The downloader may be raising the event whose callback closes it; it allows that.
        delete downloader;
        delete holder;
    });
}
}
