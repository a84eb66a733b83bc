#pragma once
// What the programs' picture tools for the manual share: letting a shown
// window finish its work, saving a window as a PNG, and the sample author
// and description the pictures show.

#include "core/model/ScreenSaverModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace nocteva {

// Runs the event loop for MILLISECONDS: layouts, paints and timers settle.
inline void SettleEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Saves what the widget shows as FILENAME and says so on stdout (or on
// stderr that it could not).
inline bool SaveScreenshot(QWidget& widget, const QString& fileName)
{
    if (!widget.grab().save(fileName)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(fileName));
    return true;
}

inline void FillSampleAuthor(TPersonalInfo& author)
{
    author.FirstName = "Mara";
    author.LastName = "Lindqvist";
    author.Street = "Harbour Road 12";
    author.ZIP = "4021";
    author.City = "Eastbrook";
    author.Country = "Northland";
    author.Phone = "+00 123 456 789";
    author.EMail = "mara@nocteva.example";
}

// A description as an author would fill it, with the sample author.
inline void FillSampleDescription(TScreenSaverInfo& info)
{
    info.ScreenSaverName = "Northern Lights";
    info.CreationDate = 45366.0; // 15 March 2024
    info.Resolution = TScreenResolution::sr1024x768;
    info.ProductName = kProductName;
    info.ProductVersion = ProgramVersion();
    info.CreatorLicense = "Free for private use.\r\n\r\nYou may pass this screensaver on unchanged. "
                          "The pictures remain the property of their photographer.";
    FillSampleAuthor(*info.CreatorInfo());
}

} // namespace nocteva
