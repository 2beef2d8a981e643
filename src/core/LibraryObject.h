#pragma once

/// Base of objects that defer work to the main queue without keeping themselves alive for it.
///
/// Owned by a std::shared_ptr from the moment it is made. scheduleToMainQueue may be called from any
/// thread; the task runs on the main-queue thread, only if the object still lives then, and holds
/// the object alive for the length of its call. Once the Core is gone at exit, nothing is posted.

#include <functional>
#include <memory>

namespace yv::core {

class LibraryObject : public std::enable_shared_from_this<LibraryObject> {
public:
    LibraryObject();
    ~LibraryObject();

    /// Throws std::bad_weak_ptr, and posts nothing, when no shared pointer owns the object.
    void scheduleToMainQueue(std::function<void()> task);
};

}  // namespace yv::core
