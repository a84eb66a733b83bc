// ScreenSaver: the player. Its screensaver travels inside its own program
// file; this first form reads it and says what it found.

#include "core/playback/PlaybackClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/Dictionary.h"

#include <cstdio>
#include <exception>
#include <memory>

int main()
{
    using namespace nocteva;
    RegisterAllClasses();
    InitializeTranslation();
    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TScreenSaverProject> project;
    try {
        // A failure to read is reported by the read itself.
        if (!ReadScreenSaver(info, project))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ScreenSaver: %s\n", e.what());
        return 1;
    }
    const int count = project->Sequences().Count();
    std::printf("Screensaver \"%s\": %d sequence%s\n", info->ScreenSaverName.c_str(), count, count == 1 ? "" : "s");
    return 0;
}
