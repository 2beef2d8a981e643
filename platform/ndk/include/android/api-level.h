#pragma once

/// The Android API level that the code is compiled for. The NDK's compiler sets it from the target;
/// asio reads it once it sees __ANDROID__ and takes its older paths below 21.

#ifndef __ANDROID_API__
#define __ANDROID_API__ 24
#endif
