#pragma once
// How far a long operation has come, in bytes of file data moved, for
// whoever watches it (a progress dialog, a line on a terminal), and the way
// the watcher stops it. A sink is installed for a scope on the calling
// thread; the file streams report to it as they read and write. A sink that
// answers "stop" makes the stream raise EAbort, which unwinds the operation
// like any failure: staged outputs are rolled back, so a stopped save or
// build leaves the previous file as it was.
//
// Free of Qt: the byte-format code reports through it.

#include "core/platform/Exceptions.h"

#include <cstdint>

namespace nocteva {

// The operation was stopped by the user. Not an error to show.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class TProgressSink {
public:
    virtual ~TProgressSink() = default;
    // Bytes read and written so far by the operation (running totals).
    // False stops the operation.
    virtual bool Advance(std::int64_t Read, std::int64_t Written) = 0;
};

// Installs SINK on this thread while the scope lives (scopes nest; the
// innermost sink gets the reports).
class TProgressScope {
public:
    explicit TProgressScope(TProgressSink& Sink);
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    TProgressSink* FPrevious;
    std::int64_t FPreviousRead, FPreviousWritten;
};

// No reports reach the sink while it lives (a stream closing in its
// destructor, which must not be stopped).
class TProgressPause {
public:
    TProgressPause();
    ~TProgressPause();
    TProgressPause(const TProgressPause&) = delete;
    TProgressPause& operator=(const TProgressPause&) = delete;
};

// Whether a sink is installed on this thread.
bool ProgressWatched();
// Adds to the running totals and tells the sink; EAbort when it says stop.
// Nothing happens without a sink, while paused, or while an exception
// unwinds the stack.
void ReportProgress(std::int64_t Read, std::int64_t Written);

} // namespace nocteva
