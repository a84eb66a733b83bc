// Ostrelle: the setup program. The screensaver it installs travels inside its
// own program file behind the description; this first form reads the
// description and says what it carries.

#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/Dictionary.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

int main()
{
    using namespace nocteva;
    RegisterModelClasses();
    InitializeTranslation();
    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TApplicationDataStream> data;
    std::int64_t carried = 0;
    try {
        // A failure to read is reported by the read itself.
        if (!ReadInstallerInfo(info, data))
            return 1;
        carried = data->Size() - data->Position();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Ostrelle: %s\n", e.what());
        return 1;
    }
    std::printf("Setup of the screensaver \"%s\" (%s %s): carries a screensaver file of %lld bytes\n",
                info->ScreenSaverName.c_str(), info->ProductName.c_str(), info->ProductVersion.c_str(),
                static_cast<long long>(carried));
    return 0;
}
