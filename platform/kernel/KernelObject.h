#pragma once

// Anything a thread can wait for: an event, a message queue, a thread.
class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Whether a wait on the object would return now. Called with the
    // kernel lock held; an object that is not open reports false and
    // Wait::ForAny then fails.
    virtual bool IsSignalledLocked() const = 0;
    virtual bool IsOpenLocked() const = 0;
};
