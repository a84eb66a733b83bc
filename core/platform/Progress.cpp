/*
 * Keeps the sink and the running byte totals per thread. Each TProgressScope saves the outer sink
 * and totals and puts them back when it ends, so a nested operation counts from zero and the outer
 * totals then resume.
 */
#include "core/platform/Progress.h"

#include <exception>

namespace nocteva {

namespace {

thread_local TProgressSink* GSink = nullptr;
thread_local std::int64_t GRead = 0;
thread_local std::int64_t GWritten = 0;
thread_local int GPaused = 0;

} // namespace

TProgressScope::TProgressScope(TProgressSink& Sink) : FPrevious(GSink), FPreviousRead(GRead), FPreviousWritten(GWritten)
{
    GSink = &Sink;
    GRead = 0;
    GWritten = 0;
}

TProgressScope::~TProgressScope()
{
    GSink = FPrevious;
    GRead = FPreviousRead;
    GWritten = FPreviousWritten;
}

TProgressPause::TProgressPause() { ++GPaused; }
TProgressPause::~TProgressPause() { --GPaused; }

bool ProgressWatched() { return GSink != nullptr; }

void ReportProgress(std::int64_t Read, std::int64_t Written)
{
    // EAbort is never thrown while another exception unwinds, since that would end the program.
    if (!GSink || GPaused > 0 || std::uncaught_exceptions() > 0 || (Read <= 0 && Written <= 0))
        return;
    GRead += Read > 0 ? Read : 0;
    GWritten += Written > 0 ? Written : 0;
    if (!GSink->Advance(GRead, GWritten))
        throw EAbort();
}

} // namespace nocteva
